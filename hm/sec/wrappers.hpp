// The advapi32 security calls of this namespace, each bound on first use:
// they answer TRUE or throw the failure as a long HRESULT (hm/sec/hresult.hpp).
#pragma once

#include "hm/sec/hresult.hpp"

#include <windows.h>

namespace hm::sec {

BOOL open_process_token(HANDLE process, HANDLE* token);

// A thread that is not impersonating has no token of its own
// (ERROR_NO_TOKEN): the process token is answered instead.
BOOL open_thread_token(HANDLE thread, BOOL open_as_self, HANDLE* token);

BOOL allocate_and_initialize_sid(PSID_IDENTIFIER_AUTHORITY authority, BYTE count,
                                 DWORD sub_authority0, DWORD sub_authority1, DWORD sub_authority2,
                                 DWORD sub_authority3, DWORD sub_authority4, DWORD sub_authority5,
                                 DWORD sub_authority6, DWORD sub_authority7, PSID* sid);

// The length in bytes; a null or invalid SID throws (long)E_INVALIDARG.
DWORD get_length_sid(PSID sid);

// Never throws, so that destructors may call it: null on success, else `sid`
// itself, as FreeSid answers a failure.
PVOID free_sid(PSID sid) noexcept;

BOOL add_access_allowed_ace(PACL acl, DWORD mask, PSID sid);

// The same with inheritance flags (OBJECT_INHERIT_ACE, CONTAINER_INHERIT_ACE,
// ...), which say whether a folder passes the entry on to what is created in it.
BOOL add_access_allowed_ace_ex(PACL acl, DWORD flags, DWORD mask, PSID sid);

BOOL access_check(PSECURITY_DESCRIPTOR sd, HANDLE token, DWORD desired, PGENERIC_MAPPING mapping,
                  PPRIVILEGE_SET privileges, LPDWORD privileges_length, LPDWORD granted, LPBOOL status);

// Impersonates at SecurityImpersonation level.
BOOL impersonate_self();

// Never throws, so that every path may revert: FALSE with last error
// ERROR_CALL_NOT_IMPLEMENTED when RevertToSelf cannot be bound.
BOOL revert_to_self() noexcept;

}  // namespace hm::sec
