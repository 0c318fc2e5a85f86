// Stand-ins for advapi32 exports, put into the slots of hm::sec for the
// length of a scope, to reach the paths that a healthy system never takes.
#pragma once

#include "hm/sec/advapi32.hpp"

#include <windows.h>

namespace hm_test {

class replaced_export {
public:
    template <class Function>
    replaced_export(FARPROC& slot, Function* function) : slot_(slot), saved_(slot) {
        slot_ = reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
    }
    replaced_export(const replaced_export&) = delete;
    replaced_export& operator=(const replaced_export&) = delete;
    ~replaced_export() { slot_ = saved_; }

private:
    FARPROC& slot_;
    FARPROC saved_;
};

// CheckTokenMembership as it fails on a system that cannot answer it, which
// sends the administrator check down its access-check way.
inline BOOL WINAPI check_token_membership_failing(HANDLE, PSID, PBOOL) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

}  // namespace hm_test
