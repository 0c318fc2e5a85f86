/*
 * Tests the security helpers against the real advapi32 and against fakes: binding exports into
 * slots, the throwing wrappers, ACLs and descriptors built from well-known SIDs, the administrator
 * check and the redirection-trust mitigation. The administrator tests swap entries of the
 * hm::sec::advapi32() table through hm_test::replaced_export, which drives is_administrator down
 * either its membership way or its access-check way. Fakes record what they saw in shared state
 * (opened_token and mitigation_request's statics), and each case resets that state before it runs.
 * One case starts a probe process to see the answers from a token without Administrators.
 */
#include "hm/sec/acl.hpp"
#include "hm/sec/advapi32.hpp"
#include "hm/sec/is_administrator.hpp"
#include "hm/sec/private_descriptor.hpp"
#include "hm/sec/redirection_trust.hpp"
#include "hm/sec/security_descriptor.hpp"
#include "hm/sec/sid.hpp"
#include "hm/sec/wrappers.hpp"
#include "support/advapi32_fakes.hpp"
#include "support/files.hpp"
#include "support/handle.hpp"
#include "support/process.hpp"
#include "support/wine.hpp"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>
#include <versionhelpers.h>

namespace {

// Runs the call and returns the long it throws, or 0 when nothing is thrown; an exception of any
// other type passes through to the test.
long thrown_hresult(void (*call)()) {
    try {
        call();
    } catch (long hr) {
        return hr;
    }
    return 0;
}

TEST(bind_advapi32, binds_the_export_of_the_loaded_module) {
    FARPROC slot = nullptr;
    hm::sec::bind_advapi32(slot, "GetLengthSid");
    EXPECT_EQ(slot, GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "GetLengthSid"));
}

TEST(bind_advapi32, a_bound_slot_is_not_looked_up_again) {
    // The slot is filled with a nonnull address beforehand, so any lookup that overwrote it would
    // change the value compared below.
    FARPROC slot = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&hm_test::check_token_membership_failing));
    const FARPROC before = slot;
    hm::sec::bind_advapi32(slot, "CheckTokenMembership");
    EXPECT_EQ(slot, before);
}

TEST(bind_advapi32, a_missing_export_throws_e_notimpl_and_leaves_the_slot_empty) {
    FARPROC slot = nullptr;
    try {
        hm::sec::bind_advapi32(slot, "NoSuchSecurityFunction");
        FAIL() << "did not throw";
    } catch (long hr) {
        EXPECT_EQ(hr, static_cast<long>(0x80004001));
    }
    // A failed lookup must not leave a partial value, or a later call would skip the lookup and
    // use it.
    EXPECT_EQ(slot, nullptr);
}

TEST(security_wrappers, a_failed_call_throws_the_last_error_as_an_hresult) {
    // OpenProcessToken on a null process handle fails with ERROR_INVALID_HANDLE.
    EXPECT_EQ(thrown_hresult([] {
                  HANDLE token = nullptr;
                  hm::sec::open_process_token(nullptr, &token);
              }),
              static_cast<long>(0x80070006));
}

TEST(security_wrappers, get_length_sid_refuses_null_and_invalid_sids) {
    EXPECT_EQ(thrown_hresult([] { hm::sec::get_length_sid(nullptr); }), static_cast<long>(0x80070057));
    EXPECT_EQ(thrown_hresult([] {
                  // alignas rules out misalignment as the cause, so the refusal can only come from
                  // the contents: a first byte of 0xFF is no valid SID revision.
                  alignas(DWORD) BYTE garbage[16] = {0xFF, 0xFF};
                  hm::sec::get_length_sid(garbage);
              }),
              static_cast<long>(0x80070057));
}

TEST(security_wrappers, free_sid_answers_null_after_freeing) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = nullptr;
    // Builds S-1-1-0: one subauthority, with value 0, and the unused subauthorities set to zero.
    ASSERT_EQ(hm::sec::allocate_and_initialize_sid(&world, 1, 0, 0, 0, 0, 0, 0, 0, 0, &sid), TRUE);
    EXPECT_EQ(hm::sec::free_sid(sid), nullptr);
}

// Two handles to the same token have different handle values but share one TokenId, so comparing
// these LUIDs compares the tokens themselves.
LUID token_id(HANDLE token) {
    TOKEN_STATISTICS statistics = {};
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenStatistics, &statistics, sizeof(statistics), &size));
    return statistics.TokenId;
}

TEST(security_wrappers, open_thread_token_without_impersonation_gives_the_process_token) {
    hm_test::unique_handle from_thread;
    // The thread is not impersonating here, so the wrapper answers with the process token.
    ASSERT_EQ(hm::sec::open_thread_token(GetCurrentThread(), FALSE, from_thread.out()), TRUE);
    hm_test::unique_handle from_process;
    ASSERT_EQ(hm::sec::open_process_token(GetCurrentProcess(), from_process.out()), TRUE);
    const LUID a = token_id(from_thread.get());
    const LUID b = token_id(from_process.get());
    EXPECT_EQ(a.LowPart, b.LowPart);
    EXPECT_EQ(a.HighPart, b.HighPart);
}

struct acl_case {
    const char* name;
    hm::sec::sid_kind kind;
    const wchar_t* sid_text;
    // Length of the SID in bytes: 8 plus 4 per subauthority, so 12 for one and 16 for two.
    DWORD sid_bytes;
};

TEST(acl, holds_one_allowed_entry_for_the_sid_and_is_just_big_enough) {
    const acl_case cases[] = {
        {"world", hm::sec::sid_kind::world, L"S-1-1-0", 12},
        {"administrators", hm::sec::sid_kind::administrators, L"S-1-5-32-544", 16},
        {"local system", hm::sec::sid_kind::local_system, L"S-1-5-18", 12},
    };
    for (const auto& c : cases) {
        const hm::sec::sid sid(c.kind);
        const hm::sec::acl acl(sid, SEMAPHORE_ALL_ACCESS);
        const PACL list = acl.get();
        EXPECT_EQ(list->AclRevision, ACL_REVISION) << c.name;
        EXPECT_EQ(list->AceCount, 1) << c.name;
        // 8 bytes of ACL header plus 8 bytes of ACE header and mask, then the SID; for world that
        // is 12 + 16 = 28.
        EXPECT_EQ(list->AclSize, c.sid_bytes + 16) << c.name;
        EXPECT_TRUE(IsValidAcl(list)) << c.name;

        void* ace = nullptr;
        ASSERT_TRUE(GetAce(list, 0, &ace)) << c.name;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << c.name;
        EXPECT_EQ(allowed->Mask, static_cast<DWORD>(SEMAPHORE_ALL_ACCESS)) << c.name;
        PSID expected = nullptr;
        ASSERT_TRUE(ConvertStringSidToSidW(c.sid_text, &expected)) << c.name;
        // SidStart is where the SID begins inside the ACE; EqualSid takes a non-const PSID, hence
        // the cast.
        EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), expected)) << c.name;
        LocalFree(expected);
    }
}

TEST(acl, for_world_frees_its_sid_yet_keeps_a_copy_in_the_entry) {
    const hm::sec::acl acl(MUTEX_ALL_ACCESS);
    // The ACL built with the mask alone uses the world SID: 8 + 8 + 12 = 28 bytes, the same as in
    // the world case above.
    EXPECT_EQ(acl.get()->AclSize, 28);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(acl.get(), 0, &ace));
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Mask, static_cast<DWORD>(MUTEX_ALL_ACCESS));
    const hm::sec::sid world(hm::sec::sid_kind::world);
    // A separate world SID is built for the comparison, so the entry must still hold its own copy
    // after the ACL's SID is freed.
    EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), world.get()));
}

TEST(security_descriptor, is_absolute_with_the_dacl_present_and_not_defaulted) {
    const hm::sec::sid administrators(hm::sec::sid_kind::administrators);
    const hm::sec::acl acl(administrators, 3);
    // The descriptor is absolute and stores the pointers it is given (see the DACL and owner
    // checks below), so acl and administrators are declared before it and must outlive it.
    hm::sec::security_descriptor sd;
    EXPECT_EQ(sd.set_dacl(acl.get()), TRUE);
    EXPECT_EQ(sd.set_group(administrators.get()), TRUE);
    EXPECT_EQ(sd.set_owner(administrators.get()), TRUE);
    EXPECT_TRUE(IsValidSecurityDescriptor(sd.get()));

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd.get(), &control, &revision));
    EXPECT_EQ(revision, static_cast<DWORD>(SECURITY_DESCRIPTOR_REVISION));
    EXPECT_EQ(control & SE_SELF_RELATIVE, 0);
    EXPECT_EQ(control & (SE_DACL_PRESENT | SE_DACL_DEFAULTED), SE_DACL_PRESENT);

    BOOL present = FALSE;
    // Starts at TRUE so that the later EXPECT_FALSE shows the owner query really wrote it.
    BOOL defaulted = TRUE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd.get(), &present, &dacl, &defaulted));
    EXPECT_EQ(dacl, acl.get());
    PSID owner = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorOwner(sd.get(), &owner, &defaulted));
    EXPECT_EQ(owner, administrators.get());
    EXPECT_FALSE(defaulted);
}

TEST(acl, of_several_entries_keeps_their_order_and_inheritance_and_is_just_big_enough) {
    const hm::sec::sid system(hm::sec::sid_kind::local_system);
    const hm::sec::sid administrators(hm::sec::sid_kind::administrators);
    // Each entry is {sid, mask, inheritance flags}, and the entries are stored in the order given.
    const hm::sec::acl acl({{system, FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
                            {administrators, FILE_GENERIC_READ, 0}});
    const PACL list = acl.get();
    EXPECT_TRUE(IsValidAcl(list));
    EXPECT_EQ(list->AclRevision, ACL_REVISION);
    ASSERT_EQ(list->AceCount, 2);
    // The header, then each entry with its SID: 12 bytes for S-1-5-18, 16 for S-1-5-32-544.
    EXPECT_EQ(list->AclSize, 8 + (8 + 12) + (8 + 16));

    const struct {
        PSID sid;
        ACCESS_MASK mask;
        BYTE flags;
    } expected[] = {
        {system.get(), FILE_ALL_ACCESS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE},
        {administrators.get(), FILE_GENERIC_READ, 0},
    };
    for (DWORD i = 0; i < 2; ++i) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(list, i, &ace));
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
        EXPECT_EQ(allowed->Header.AceFlags, expected[i].flags) << i;
        EXPECT_EQ(allowed->Mask, expected[i].mask) << i;
        EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), expected[i].sid)) << i;
    }
}

TEST(security_descriptor, a_protected_dacl_takes_nothing_from_the_parent) {
    const hm::sec::acl acl(MUTEX_ALL_ACCESS);
    hm::sec::security_descriptor sd;
    sd.set_dacl(acl.get());
    // Setting SE_DACL_PROTECTED stops the object from inheriting ACEs from its parent;
    // SE_DACL_PRESENT must stay set alongside it.
    EXPECT_EQ(sd.protect_dacl(), TRUE);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd.get(), &control, &revision));
    EXPECT_EQ(control & (SE_DACL_PRESENT | SE_DACL_PROTECTED), SE_DACL_PRESENT | SE_DACL_PROTECTED);
}

// What a folder made with it and everything created inside it may be
// entered by: SYSTEM and Administrators, nobody else, whatever the parent
// grants. Owner and group are left to the system's defaults.
TEST(private_descriptor, grants_full_control_to_system_and_administrators_alone) {
    const hm::sec::private_descriptor descriptor;
    ASSERT_TRUE(IsValidSecurityDescriptor(descriptor.get()));
    wchar_t* text = nullptr;
    // Owner and group are requested too; the expected text has no O: or G: part because the
    // descriptor leaves both unset.
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor.get(), SDDL_REVISION_1,
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr));
    const std::wstring sddl(text);
    LocalFree(text);
    EXPECT_EQ(sddl, L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
}

// The access-check way, observed: the token it opens and whether the thread
// still impersonates afterwards.
HANDLE opened_token = nullptr;

// Passes through to the real call and keeps the handle it returns, so the test can check
// afterwards that is_administrator closed it.
BOOL WINAPI open_thread_token_recorded(HANDLE thread, DWORD access, BOOL open_as_self, PHANDLE token) {
    const BOOL result = OpenThreadToken(thread, access, open_as_self, token);
    if (result)
        opened_token = *token;
    return result;
}

BOOL WINAPI impersonate_self_refused(SECURITY_IMPERSONATION_LEVEL) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL WINAPI access_check_failing(PSECURITY_DESCRIPTOR, HANDLE, DWORD, PGENERIC_MAPPING, PPRIVILEGE_SET, LPDWORD,
                                 LPDWORD, LPBOOL) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
}

BOOL WINAPI check_token_membership_not_a_member(HANDLE, PSID, PBOOL is_member) {
    *is_member = FALSE;
    return TRUE;
}

// Asks for the thread's own token; any failure other than ERROR_NO_TOKEN counts as still
// impersonating, so an unexpected error cannot make a leftover impersonation pass.
bool thread_is_impersonating() {
    hm_test::unique_handle token;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, token.out()))
        return true;
    return GetLastError() != ERROR_NO_TOKEN;
}

// GetHandleInformation fails on a handle that has been closed.
bool is_open(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

class is_administrator_by_access_check : public testing::Test {
protected:
    // Clears the handle recorded by an earlier test, so that ASSERT_NE(opened_token, nullptr) only
    // passes when this test opened a token.
    void SetUp() override { opened_token = nullptr; }

    // Makes the membership check fail, which sends is_administrator on to the access-check way.
    hm_test::replaced_export membership_unavailable{hm::sec::advapi32().check_token_membership,
                                                    hm_test::check_token_membership_failing};
    hm_test::replaced_export recorded{hm::sec::advapi32().open_thread_token, open_thread_token_recorded};
};

// Wine runs every program as administrator.
TEST(is_administrator, the_test_process_is_an_administrator) {
    EXPECT_TRUE(hm::sec::is_administrator());
    EXPECT_FALSE(thread_is_impersonating());
}

// The fake succeeds but reports no membership; false here means that answer was taken without
// trying the access check.
TEST(is_administrator, a_successful_membership_check_is_final) {
    const hm_test::replaced_export not_a_member(hm::sec::advapi32().check_token_membership,
                                                check_token_membership_not_a_member);
    EXPECT_FALSE(hm::sec::is_administrator());
}

TEST_F(is_administrator_by_access_check, answers_true_then_reverts_and_closes_the_token) {
    EXPECT_TRUE(hm::sec::is_administrator());
    ASSERT_NE(opened_token, nullptr);
    // The recorded handle must be closed by the time is_administrator returns.
    EXPECT_FALSE(is_open(opened_token));
    EXPECT_FALSE(thread_is_impersonating());
}

TEST_F(is_administrator_by_access_check, a_failing_access_check_is_false_and_leaves_nothing_behind) {
    const hm_test::replaced_export failing(hm::sec::advapi32().access_check, access_check_failing);
    EXPECT_FALSE(hm::sec::is_administrator());
    ASSERT_NE(opened_token, nullptr);
    EXPECT_FALSE(is_open(opened_token));
    EXPECT_FALSE(thread_is_impersonating());
}

TEST_F(is_administrator_by_access_check, a_refused_impersonation_is_false_and_opens_no_token) {
    const hm_test::replaced_export refused(hm::sec::advapi32().impersonate_self, impersonate_self_refused);
    EXPECT_FALSE(hm::sec::is_administrator());
    // Impersonation fails before any thread token exists, so the recording fake is never reached
    // and opened_token stays null.
    EXPECT_EQ(opened_token, nullptr);
    EXPECT_FALSE(thread_is_impersonating());
}

// The probe's exit code: 100, +1 first way, +2 access-check way, +4 left impersonating.
TEST(is_administrator, a_child_without_administrators_is_refused_both_ways) {
    const auto probe = hm_test::program_dir() / L"sec_admin_probe.exe";
    // Run with the test's own rights: 103 = 100 + 1 + 2, both ways answer administrator and
    // impersonation is not left behind; without Administrators, 100 means neither way answers yes.
    EXPECT_EQ(hm_test::run_program(probe, L""), 103u);
    EXPECT_EQ(hm_test::run_program(probe, L"", hm_test::rights::without_administrators), 100u);
}

// Stands in for SetProcessMitigationPolicy: records what it was asked and
// answers as a case wants.
struct mitigation_request {
    // Shared by all cases through static inline members; the loop resets calls and refusal before
    // each case.
    static inline int calls = 0;
    static inline PROCESS_MITIGATION_POLICY policy{};
    static inline SIZE_T size = 0;
    static inline DWORD flags = 0;
    static inline DWORD refusal = ERROR_SUCCESS;  // ERROR_SUCCESS: granted

    static BOOL WINAPI set_policy(PROCESS_MITIGATION_POLICY asked, PVOID buffer, SIZE_T buffer_size) {
        ++calls;
        policy = asked;
        size = buffer_size;
        // Reads the flags word only when the buffer is exactly one DWORD, so a request of any
        // other size records 0.
        flags = buffer_size == sizeof flags ? *static_cast<const DWORD*>(buffer) : 0;
        if (refusal == ERROR_SUCCESS)
            return TRUE;
        SetLastError(refusal);
        return FALSE;
    }
};

TEST(redirection_trust, asks_to_enforce_it_alone_and_goes_on_without_it_where_there_is_none) {
    // A compile-time check: the call is declared noexcept, so a refusal can only come back as
    // false.
    static_assert(noexcept(hm::sec::enforce_redirection_trust(nullptr)), "a refusal must never stop a program");
    const struct {
        const char* name;
        bool function_present;
        DWORD refusal;
        bool granted;
    } cases[] = {
        {"granted", true, ERROR_SUCCESS, true},
        {"a Windows that knows no such policy", true, ERROR_INVALID_PARAMETER, false},
        {"refused for another reason", true, ERROR_ACCESS_DENIED, false},
        {"no such function (before Windows 8)", false, ERROR_SUCCESS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mitigation_request::calls = 0;
        mitigation_request::refusal = c.refusal;

        // Passing nullptr in place of the function stands for a system that does not export it.
        EXPECT_EQ(hm::sec::enforce_redirection_trust(c.function_present ? &mitigation_request::set_policy : nullptr),
                  c.granted);

        if (!c.function_present) {
            EXPECT_EQ(mitigation_request::calls, 0);
            continue;
        }
        EXPECT_EQ(mitigation_request::calls, 1);
        EXPECT_EQ(static_cast<int>(mitigation_request::policy), 16) << "ProcessRedirectionTrustPolicy";
        EXPECT_EQ(mitigation_request::size, 4u);
        EXPECT_EQ(mitigation_request::flags, 1u) << "EnforceRedirectionTrust alone: auditing only reports";
    }
}

// A misspelt name would leave every Windows without the protection, silently.
TEST(redirection_trust, finds_the_system_function_where_the_system_has_one) {
    // Under Wine the function is expected whatever version Windows reports, so the skip applies
    // only to real Windows before 8.
    if (!hm_test::wine::running() && !IsWindows8OrGreater())
        GTEST_SKIP() << "Windows 7 has no SetProcessMitigationPolicy";
    EXPECT_NE(hm::sec::find_set_mitigation_policy(), nullptr);
}

}  // namespace
