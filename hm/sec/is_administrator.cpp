#include "hm/sec/is_administrator.hpp"

#include "hm/sec/acl.hpp"
#include "hm/sec/advapi32.hpp"
#include "hm/sec/security_descriptor.hpp"
#include "hm/sec/sid.hpp"
#include "hm/sec/wrappers.hpp"

#include <windows.h>

namespace hm::sec {

namespace {

// The private object model of the check: reading and writing, and Administrators may do both.
constexpr DWORD access_read = 1;
constexpr DWORD access_write = 2;
constexpr DWORD access_all = access_read | access_write;

bool is_member_by_token_membership() {
    const sid administrators(sid_kind::administrators);
    const auto check = bound_advapi32<decltype(&::CheckTokenMembership)>(advapi32().check_token_membership,
                                                                         "CheckTokenMembership");
    BOOL is_member = FALSE;
    // A null token is the thread's impersonation token, else the process's.
    true_or_throw(check(nullptr, administrators.get(), &is_member));
    return is_member != FALSE;
}

// Closes the token after the impersonation it was opened under has ended.
class token_handle {
public:
    token_handle() = default;
    token_handle(const token_handle&) = delete;
    token_handle& operator=(const token_handle&) = delete;
    ~token_handle() {
        if (handle)
            CloseHandle(handle);
    }
    HANDLE handle = nullptr;
};

class impersonation {
public:
    impersonation() = default;
    impersonation(const impersonation&) = delete;
    impersonation& operator=(const impersonation&) = delete;
    ~impersonation() {
        if (active)
            revert_to_self();
    }
    void begin() {
        impersonate_self();
        active = true;
    }

private:
    bool active = false;
};

// For systems where CheckTokenMembership is missing or fails: may the thread's
// token read an object that only Administrators may touch?
bool is_member_by_access_check(HANDLE token) {
    const sid administrators(sid_kind::administrators);
    const acl access(administrators, access_all);
    security_descriptor sd;
    sd.set_dacl(access.get());
    sd.set_group(administrators.get());
    sd.set_owner(administrators.get());
    const auto is_valid = bound_advapi32<decltype(&::IsValidSecurityDescriptor)>(
        advapi32().is_valid_security_descriptor, "IsValidSecurityDescriptor");
    if (!is_valid(sd.get()))
        throw e_unexpected;

    GENERIC_MAPPING mapping = {access_read, access_write, 0, access_all};
    PRIVILEGE_SET privileges = {};
    DWORD privileges_length = sizeof(privileges);
    DWORD granted = 0;
    BOOL status = FALSE;
    access_check(sd.get(), token, access_read, &mapping, &privileges, &privileges_length, &granted, &status);
    return status != FALSE;
}

}  // namespace

bool is_administrator() noexcept {
    try {
        return is_member_by_token_membership();
    } catch (long) {
    }

    // Declared first so that the token is closed only after the revert.
    token_handle token;
    impersonation impersonating;
    try {
        impersonating.begin();
        open_thread_token(GetCurrentThread(), FALSE, &token.handle);
        return is_member_by_access_check(token.handle);
    } catch (long) {
        return false;
    }
}

}  // namespace hm::sec
