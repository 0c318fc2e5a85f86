#include "hm/sec/sid.hpp"

#include "hm/sec/wrappers.hpp"

namespace hm::sec {

sid::sid(sid_kind kind) {
    if (kind == sid_kind::world) {
        SID_IDENTIFIER_AUTHORITY authority = SECURITY_WORLD_SID_AUTHORITY;
        allocate_and_initialize_sid(&authority, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid_);
    } else {
        SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
        allocate_and_initialize_sid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                    0, 0, &sid_);
    }
}

sid::~sid() {
    if (sid_)
        free_sid(sid_);
}

}  // namespace hm::sec
