/*
 * Builds access lists in a zeroed block sized up front, from the header plus each entry's ACE
 * without SidStart and the length of the grantee's SID, then initializes the block at ACL_REVISION
 * and adds ACCESS_ALLOWED entries through the advapi32 wrappers.
 */
#include "hm/sec/acl.hpp"

#include "hm/sec/advapi32.hpp"
#include "hm/sec/hresult.hpp"
#include "hm/sec/wrappers.hpp"

namespace hm::sec {

namespace {

static_assert(acl::overhead_bytes == 16, "an ACL header and an ACE without its SID");
static_assert(acl::entry_overhead_bytes == 8, "an ACE without its SID");

void initialize(PACL acl, DWORD size_bytes) {
    const auto call = bound_advapi32<decltype(&::InitializeAcl)>(advapi32().initialize_acl, "InitializeAcl");
    true_or_throw(call(acl, size_bytes, ACL_REVISION));
}

// The ACL header and every entry with its SID in place of SidStart.
DWORD size_bytes(std::initializer_list<access_entry> entries) {
    DWORD size = sizeof(ACL);
    for (const access_entry& entry : entries)
        size += acl::entry_overhead_bytes + get_length_sid(entry.grantee.get());
    return size;
}

}  // namespace

acl::acl(const sid& sid, ACCESS_MASK mask) : acl(sid.get(), get_length_sid(sid.get()) + overhead_bytes, mask) {}

// World's SID S-1-1-0 has one subauthority and is 12 bytes long, so the block is 12 + 16 = 28
// bytes.
acl::acl(ACCESS_MASK mask) : acl(sid(sid_kind::world), mask) {}

// size_bytes runs once, before the delegated constructor allocates the block, and that constructor
// walks the same list again to add the entries.
acl::acl(std::initializer_list<access_entry> entries) : acl(entries, size_bytes(entries)) {}

acl::acl(PSID sid, DWORD size_bytes, ACCESS_MASK mask) : block_(size_bytes) {
    initialize(get(), size_bytes);
    add_access_allowed_ace(get(), mask, sid);
}

acl::acl(std::initializer_list<access_entry> entries, DWORD size_bytes) : block_(size_bytes) {
    initialize(get(), size_bytes);
    for (const access_entry& entry : entries)
        add_access_allowed_ace_ex(get(), entry.flags, entry.mask, entry.grantee.get());
}

}  // namespace hm::sec
