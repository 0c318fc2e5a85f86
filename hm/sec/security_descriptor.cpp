/*
 * Builds an absolute security descriptor in its own zero-filled block and fills its parts through
 * advapi32 exports bound on first use. The constructor must run first, because each setter passes
 * get() to a call that expects an initialised descriptor. Every call goes through true_or_throw,
 * so a setter either returns TRUE or throws a long HRESULT.
 */
#include "hm/sec/security_descriptor.hpp"

#include "hm/sec/advapi32.hpp"
#include "hm/sec/hresult.hpp"

namespace hm::sec {

security_descriptor::security_descriptor() : block_(SECURITY_DESCRIPTOR_MIN_LENGTH) {
    const auto initialize = bound_advapi32<decltype(&::InitializeSecurityDescriptor)>(
        advapi32().initialize_security_descriptor, "InitializeSecurityDescriptor");
    true_or_throw(initialize(get(), SECURITY_DESCRIPTOR_REVISION));
}

BOOL security_descriptor::set_dacl(PACL acl) {
    const auto set = bound_advapi32<decltype(&::SetSecurityDescriptorDacl)>(
        advapi32().set_security_descriptor_dacl, "SetSecurityDescriptorDacl");
    return true_or_throw(set(get(), TRUE, acl, FALSE));
}

BOOL security_descriptor::set_group(PSID sid) {
    const auto set = bound_advapi32<decltype(&::SetSecurityDescriptorGroup)>(
        advapi32().set_security_descriptor_group, "SetSecurityDescriptorGroup");
    return true_or_throw(set(get(), sid, FALSE));
}

BOOL security_descriptor::set_owner(PSID sid) {
    const auto set = bound_advapi32<decltype(&::SetSecurityDescriptorOwner)>(
        advapi32().set_security_descriptor_owner, "SetSecurityDescriptorOwner");
    return true_or_throw(set(get(), sid, FALSE));
}

BOOL security_descriptor::protect_dacl() {
    const auto set = bound_advapi32<decltype(&::SetSecurityDescriptorControl)>(
        advapi32().set_security_descriptor_control, "SetSecurityDescriptorControl");
    // Mask and bits are both SE_DACL_PROTECTED, so only that control bit changes, and it is set.
    return true_or_throw(set(get(), SE_DACL_PROTECTED, SE_DACL_PROTECTED));
}

}  // namespace hm::sec
