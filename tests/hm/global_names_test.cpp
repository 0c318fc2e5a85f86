#include "hm/global_names.hpp"
#include "hm/sec/advapi32.hpp"
#include "support/advapi32_fakes.hpp"
#include "support/handle.hpp"
#include "support/sync_holder.hpp"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <functional>
#include <string>

namespace {

struct creator_case {
    const char* kind;
    std::function<HANDLE(const wchar_t*)> create;
    std::function<HANDLE(const wchar_t*)> open;
    DWORD world_access;
};

const creator_case creators[] = {
    {"mutex", [](const wchar_t* name) { return hm::create_global_mutex(FALSE, name); },
     [](const wchar_t* name) { return OpenMutexW(SYNCHRONIZE, FALSE, name); }, MUTEX_ALL_ACCESS},
    {"semaphore", [](const wchar_t* name) { return hm::create_global_semaphore(0, 10, name); },
     [](const wchar_t* name) { return OpenSemaphoreW(SYNCHRONIZE, FALSE, name); }, SEMAPHORE_ALL_ACCESS},
};

std::wstring name_for(const creator_case& c) {
    return hm_test::unique_object_name(std::string("global_names.") + c.kind);
}

TEST(create_global, creates_in_the_global_namespace_and_reports_an_existing_object) {
    for (const auto& c : creators) {
        const std::wstring name = name_for(c);
        const hm_test::unique_handle created(c.create(name.c_str()));
        ASSERT_TRUE(created) << c.kind;
        // Read straight after the create, before any other call can change the last error.
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << c.kind;

        const hm_test::unique_handle again(c.create(name.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << c.kind;
        EXPECT_TRUE(again) << c.kind;

        const std::wstring full_name = L"Global\\" + name;
        const hm_test::unique_handle opened(c.open(full_name.c_str()));
        EXPECT_TRUE(opened) << c.kind;
    }
}

TEST(create_global, grants_world_full_access_by_one_entry) {
    PSID world = nullptr;
    // S-1-1-0 is the well-known Everyone SID, compared against the ACE's SID below.
    ASSERT_TRUE(ConvertStringSidToSidW(L"S-1-1-0", &world));
    for (const auto& c : creators) {
        const std::wstring name = name_for(c);
        const hm_test::unique_handle created(c.create(name.c_str()));
        ASSERT_TRUE(created) << c.kind;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_EQ(GetSecurityInfo(created.get(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  &dacl, nullptr, &sd),
                  static_cast<DWORD>(ERROR_SUCCESS))
            << c.kind;
        ASSERT_NE(dacl, nullptr) << c.kind;
        EXPECT_EQ(dacl->AceCount, 1) << c.kind;
        void* ace = nullptr;
        if (GetAce(dacl, 0, &ace)) {
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << c.kind;
            EXPECT_EQ(allowed->Mask, c.world_access) << c.kind;
            // SidStart is the first DWORD of the SID stored inside the ACE; EqualSid takes a
            // non-const pointer.
            EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), world)) << c.kind;
        }
        // The DACL points into the descriptor GetSecurityInfo allocated, so freeing sd frees both.
        LocalFree(sd);
    }
    LocalFree(world);
}

TEST(create_global, a_name_held_by_another_kind_of_object_is_a_null_handle_with_its_error) {
    const std::wstring name = hm_test::unique_object_name("global_names.event");
    const std::wstring full_name = L"Global\\" + name;
    const hm_test::unique_handle event(CreateEventW(nullptr, TRUE, FALSE, full_name.c_str()));
    ASSERT_TRUE(event);
    for (const auto& c : creators) {
        // Cleared so the error checked comes from the create and not from an earlier call.
        SetLastError(0);
        const hm_test::unique_handle created(c.create(name.c_str()));
        EXPECT_FALSE(created) << c.kind;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.kind;
    }
}

// Fails with ERROR_NOT_ENOUGH_MEMORY so the test shows the create reports ERROR_CAN_NOT_COMPLETE
// (1003) instead of passing this error on.
BOOL WINAPI initialize_acl_failing(PACL, DWORD, DWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
}

TEST(create_global, an_access_list_that_cannot_be_built_is_a_null_handle_with_error_1003) {
    const hm_test::replaced_export failing(hm::sec::advapi32().initialize_acl, initialize_acl_failing);
    for (const auto& c : creators) {
        const std::wstring name = name_for(c);
        const hm_test::unique_handle created(c.create(name.c_str()));
        EXPECT_FALSE(created) << c.kind;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CAN_NOT_COMPLETE)) << c.kind;
    }
}

TEST(create_global_semaphore, an_existing_semaphore_keeps_its_count_and_maximum) {
    const std::wstring name = hm_test::unique_object_name("global_names.kept");
    const hm_test::unique_handle first(hm::create_global_semaphore(2, 3, name.c_str()));
    ASSERT_TRUE(first);
    const hm_test::unique_handle second(hm::create_global_semaphore(0, 0x7fffffff, name.c_str()));
    ASSERT_TRUE(second);
    LONG previous = -1;
    // The second create opened the first semaphore, so its count 2 and maximum 3 hold: releasing 1
    // reports 2 and raises the count to 3.
    ASSERT_TRUE(ReleaseSemaphore(second.get(), 1, &previous));
    EXPECT_EQ(previous, 2);
    // A further release would pass the maximum of 3, so it fails despite the second create's
    // larger maximum.
    EXPECT_FALSE(ReleaseSemaphore(second.get(), 1, nullptr));
}

}  // namespace
