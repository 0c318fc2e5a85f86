// Access lists of ACCESS_ALLOWED entries: one entry for the library's named
// objects and the administrator check, several for a folder of its own.
#pragma once

#include "hm/sec/sid.hpp"
#include "hm/sec/zeroed_block.hpp"

#include <windows.h>

#include <initializer_list>

namespace hm::sec {

// One entry of an access list of several. `flags` are the entry's
// inheritance flags: OBJECT_INHERIT_ACE and CONTAINER_INHERIT_ACE make a
// folder pass the entry on to the files and folders created in it.
struct access_entry {
    const sid& grantee;
    ACCESS_MASK mask;
    BYTE flags;
};

class acl {
public:
    // Grants `mask` to `sid`. The entry holds its own copy of the SID.
    acl(const sid& sid, ACCESS_MASK mask);
    // Grants `mask` to World (S-1-1-0).
    explicit acl(ACCESS_MASK mask);
    // One entry for each of `entries`, in their order; each holds its own
    // copy of its SID.
    explicit acl(std::initializer_list<access_entry> entries);
    acl(const acl&) = delete;
    acl& operator=(const acl&) = delete;

    PACL get() const { return static_cast<PACL>(block_.get()); }

    // The ACL header and one entry whose SidStart is replaced by the SID.
    static constexpr DWORD overhead_bytes = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);
    // What each further entry adds besides its SID.
    static constexpr DWORD entry_overhead_bytes = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);

private:
    acl(PSID sid, DWORD size_bytes, ACCESS_MASK mask);
    acl(std::initializer_list<access_entry> entries, DWORD size_bytes);

    zeroed_block block_;
};

}  // namespace hm::sec
