// An access list with exactly one ACCESS_ALLOWED entry, the whole access
// policy of the library's named objects and of the administrator check.
#pragma once

#include "hm/sec/sid.hpp"
#include "hm/sec/zeroed_block.hpp"

#include <windows.h>

namespace hm::sec {

class acl {
public:
    // Grants `mask` to `sid`. The entry holds its own copy of the SID.
    acl(const sid& sid, ACCESS_MASK mask);
    // Grants `mask` to World (S-1-1-0).
    explicit acl(ACCESS_MASK mask);
    acl(const acl&) = delete;
    acl& operator=(const acl&) = delete;

    PACL get() const { return static_cast<PACL>(block_.get()); }

    // The ACL header and one entry whose SidStart is replaced by the SID.
    static constexpr DWORD overhead_bytes = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);

private:
    acl(PSID sid, DWORD size_bytes, ACCESS_MASK mask);

    zeroed_block block_;
};

}  // namespace hm::sec
