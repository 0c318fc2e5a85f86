#include "hm/sec/redirection_trust.hpp"

namespace hm::sec {

set_mitigation_policy_function find_set_mitigation_policy() noexcept {
    // Always loaded: every process maps kernel32 before its first instruction.
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (!kernel32)
        return nullptr;
    return reinterpret_cast<set_mitigation_policy_function>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "SetProcessMitigationPolicy")));
}

bool enforce_redirection_trust(set_mitigation_policy_function set_policy) noexcept {
    if (!set_policy)
        return false;
    // Enforce, not audit: audit mode only reports the links it would refuse.
    PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY policy{};
    policy.EnforceRedirectionTrust = 1;
    return set_policy(ProcessRedirectionTrustPolicy, &policy, sizeof policy) != FALSE;
}

bool enforce_redirection_trust() noexcept {
    return enforce_redirection_trust(find_set_mitigation_policy());
}

}  // namespace hm::sec
