#include "hm/sec/acl.hpp"

#include "hm/sec/advapi32.hpp"
#include "hm/sec/hresult.hpp"
#include "hm/sec/wrappers.hpp"

namespace hm::sec {

static_assert(acl::overhead_bytes == 16, "an ACL header and an ACE without its SID");

acl::acl(const sid& sid, ACCESS_MASK mask) : acl(sid.get(), get_length_sid(sid.get()) + overhead_bytes, mask) {}

acl::acl(ACCESS_MASK mask) : acl(sid(sid_kind::world), mask) {}

acl::acl(PSID sid, DWORD size_bytes, ACCESS_MASK mask) : block_(size_bytes) {
    const auto initialize = bound_advapi32<decltype(&::InitializeAcl)>(advapi32().initialize_acl, "InitializeAcl");
    true_or_throw(initialize(get(), size_bytes, ACL_REVISION));
    add_access_allowed_ace(get(), mask, sid);
}

}  // namespace hm::sec
