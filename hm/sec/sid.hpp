// The well-known SIDs that the library grants or checks access for, each
// owned by a holder that frees it.
#pragma once

#include <windows.h>

namespace hm::sec {

enum class sid_kind {
    world,           // S-1-1-0, Everyone
    administrators,  // S-1-5-32-544, BUILTIN\Administrators
    local_system,    // S-1-5-18, NT AUTHORITY\SYSTEM
};

class sid {
public:
    // A failure to build the SID is thrown as a long HRESULT.
    explicit sid(sid_kind kind);
    sid(const sid&) = delete;
    sid& operator=(const sid&) = delete;
    ~sid();

    PSID get() const { return sid_; }

private:
    PSID sid_ = nullptr;
};

}  // namespace hm::sec
