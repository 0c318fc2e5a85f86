/*
 * Wraps advapi32's token, SID, access-list and impersonation calls. Each wrapper binds its export
 * on its first call through bound_advapi32, then keeps the address in the shared advapi32() slots.
 * A zero BOOL goes through true_or_throw, so a failure leaves as a thrown long HRESULT, as does a
 * failure to bind. free_sid and revert_to_self are the only noexcept ones: they turn a binding
 * failure into a return value instead. Tokens are opened for TOKEN_QUERY only.
 */
#include "hm/sec/wrappers.hpp"

#include "hm/sec/advapi32.hpp"

namespace hm::sec {

BOOL open_process_token(HANDLE process, HANDLE* token) {
    const auto call = bound_advapi32<decltype(&::OpenProcessToken)>(advapi32().open_process_token,
                                                                    "OpenProcessToken");
    return true_or_throw(call(process, TOKEN_QUERY, token));
}

BOOL open_thread_token(HANDLE thread, BOOL open_as_self, HANDLE* token) {
    const auto call = bound_advapi32<decltype(&::OpenThreadToken)>(advapi32().open_thread_token,
                                                                   "OpenThreadToken");
    // Success answers at once; on failure the last error is read before any other call can change
    // it.
    if (call(thread, TOKEN_QUERY, open_as_self, token))
        return TRUE;
    if (GetLastError() == ERROR_NO_TOKEN)
        return open_process_token(GetCurrentProcess(), token);
    return true_or_throw(FALSE);
}

BOOL allocate_and_initialize_sid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count,
                                 DWORD sub_authority0, DWORD sub_authority1, DWORD sub_authority2,
                                 DWORD sub_authority3, DWORD sub_authority4, DWORD sub_authority5,
                                 DWORD sub_authority6, DWORD sub_authority7, PSID* sid) {
    const auto call = bound_advapi32<decltype(&::AllocateAndInitializeSid)>(
        advapi32().allocate_and_initialize_sid, "AllocateAndInitializeSid");
    // Only the first `count` sub-authorities go into the SID.
    return true_or_throw(call(authority, count, sub_authority0, sub_authority1, sub_authority2, sub_authority3,
                              sub_authority4, sub_authority5, sub_authority6, sub_authority7, sid));
}

DWORD get_length_sid(PSID sid) {
    // Checked before IsValidSid so that the export is never handed a null pointer.
    if (!sid)
        throw e_invalidarg;
    if (!bound_advapi32<decltype(&::IsValidSid)>(advapi32().is_valid_sid, "IsValidSid")(sid))
        throw e_invalidarg;
    return bound_advapi32<decltype(&::GetLengthSid)>(advapi32().get_length_sid, "GetLengthSid")(sid);
}

PVOID free_sid(PSID sid) noexcept {
    try {
        // A binding failure answers `sid`, the same value FreeSid gives on failure, so callers
        // test one result either way.
        return bound_advapi32<decltype(&::FreeSid)>(advapi32().free_sid, "FreeSid")(sid);
    } catch (long) {
        return sid;
    }
}

BOOL add_access_allowed_ace(PACL acl, DWORD mask, PSID sid) {
    const auto call = bound_advapi32<decltype(&::AddAccessAllowedAce)>(advapi32().add_access_allowed_ace,
                                                                       "AddAccessAllowedAce");
    return true_or_throw(call(acl, ACL_REVISION, mask, sid));
}

BOOL add_access_allowed_ace_ex(PACL acl, DWORD flags, DWORD mask, PSID sid) {
    const auto call = bound_advapi32<decltype(&::AddAccessAllowedAceEx)>(advapi32().add_access_allowed_ace_ex,
                                                                         "AddAccessAllowedAceEx");
    return true_or_throw(call(acl, ACL_REVISION, flags, mask, sid));
}

BOOL access_check(PSECURITY_DESCRIPTOR sd, HANDLE token, DWORD desired, PGENERIC_MAPPING mapping,
                  PPRIVILEGE_SET privileges, LPDWORD privileges_length, LPDWORD granted, LPBOOL status) {
    const auto call = bound_advapi32<decltype(&::AccessCheck)>(advapi32().access_check, "AccessCheck");
    // TRUE means only that the check ran: a denial still answers TRUE, with FALSE in *status and
    // the outcome in *granted.
    return true_or_throw(call(sd, token, desired, mapping, privileges, privileges_length, granted, status));
}

BOOL impersonate_self() {
    const auto call = bound_advapi32<decltype(&::ImpersonateSelf)>(advapi32().impersonate_self,
                                                                   "ImpersonateSelf");
    return true_or_throw(call(SecurityImpersonation));
}

BOOL revert_to_self() noexcept {
    try {
        // A FALSE from RevertToSelf itself is passed back with its own last error, not thrown.
        return bound_advapi32<decltype(&::RevertToSelf)>(advapi32().revert_to_self, "RevertToSelf")();
    } catch (long) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
}

}  // namespace hm::sec
