// The security exports of advapi32.dll, looked up by name on first use rather
// than imported, with their addresses kept for the rest of the process.
#pragma once

#include <windows.h>

namespace hm::sec {

// One slot per export, null until its first use binds it; a bound slot is
// never cleared. Tests may put a function of their own into a slot.
struct advapi32_exports {
    FARPROC open_process_token = nullptr;
    FARPROC open_thread_token = nullptr;
    FARPROC allocate_and_initialize_sid = nullptr;
    FARPROC is_valid_sid = nullptr;
    FARPROC get_length_sid = nullptr;
    FARPROC free_sid = nullptr;
    FARPROC add_access_allowed_ace = nullptr;
    FARPROC add_access_allowed_ace_ex = nullptr;
    FARPROC initialize_acl = nullptr;
    FARPROC initialize_security_descriptor = nullptr;
    FARPROC set_security_descriptor_dacl = nullptr;
    FARPROC set_security_descriptor_group = nullptr;
    FARPROC set_security_descriptor_owner = nullptr;
    FARPROC set_security_descriptor_control = nullptr;
    FARPROC is_valid_security_descriptor = nullptr;
    FARPROC check_token_membership = nullptr;
    FARPROC access_check = nullptr;
    FARPROC impersonate_self = nullptr;
    FARPROC revert_to_self = nullptr;
};

// The process-wide slots. Binding takes no lock: the namespace is used from
// one thread.
advapi32_exports& advapi32();

// Makes `slot` hold the address of export `name`. Throws (long)E_UNEXPECTED
// when advapi32.dll can be neither found nor loaded, (long)E_NOTIMPL when it
// lacks the export; either way nothing is cached, so the next use retries.
void bind_advapi32(FARPROC& slot, const char* name);

// The bound export as a typed pointer, e.g.
// bound_advapi32<decltype(&::GetLengthSid)>(advapi32().get_length_sid, "GetLengthSid").
template <class Function>
Function bound_advapi32(FARPROC& slot, const char* name) {
    bind_advapi32(slot, name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(slot));
}

}  // namespace hm::sec
