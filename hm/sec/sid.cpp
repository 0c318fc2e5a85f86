/*
 * Allocates one of three well-known SIDs through AllocateAndInitializeSid and frees it with
 * FreeSid in the destructor.
 */
#include "hm/sec/sid.hpp"

#include "hm/sec/wrappers.hpp"

namespace hm::sec {

sid::sid(sid_kind kind) {
    switch (kind) {
    case sid_kind::world: {
        SID_IDENTIFIER_AUTHORITY authority = SECURITY_WORLD_SID_AUTHORITY;
        allocate_and_initialize_sid(&authority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid_);
        break;
    }
    case sid_kind::administrators: {
        SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
        // Count 2 uses only the first two sub-authorities, giving S-1-5-32-544; the zeros after
        // them are ignored.
        allocate_and_initialize_sid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                    0, 0, &sid_);
        break;
    }
    case sid_kind::local_system: {
        SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
        allocate_and_initialize_sid(&authority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &sid_);
        break;
    }
    }
}

sid::~sid() {
    // Stays null when kind matches none of the cases.
    if (sid_)
        free_sid(sid_);
}

}  // namespace hm::sec
