#include "hm/global_names.hpp"

#include "hm/sec/acl.hpp"
#include "hm/sec/security_descriptor.hpp"

namespace hm {

namespace {

// `create` gets the attributes and the full name; the last error it leaves
// survives the clean-up of the access list and the descriptor.
template <class Create>
HANDLE create_for_world(ACCESS_MASK world_access, const wchar_t* name, Create create) {
    const std::wstring full_name = global_name_prefix() + name;
    HANDLE result = nullptr;
    // Stays when the access list or the descriptor cannot be built.
    DWORD error = ERROR_CAN_NOT_COMPLETE;
    try {
        const sec::acl access(world_access);
        sec::security_descriptor sd;
        sd.set_dacl(access.get());
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), sd.get(), FALSE};
        result = create(&attributes, full_name.c_str());
        error = GetLastError();
    } catch (long) {
    }
    SetLastError(error);
    return result;
}

}  // namespace

std::wstring global_name_prefix() {
    return L"Global\\";
}

HANDLE create_global_mutex(BOOL initial_owner, const wchar_t* name) {
    return create_for_world(MUTEX_ALL_ACCESS, name, [&](SECURITY_ATTRIBUTES* attributes, const wchar_t* full_name) {
        return CreateMutexW(attributes, initial_owner, full_name);
    });
}

HANDLE create_global_semaphore(LONG initial_count, LONG maximum_count, const wchar_t* name) {
    return create_for_world(SEMAPHORE_ALL_ACCESS, name,
                            [&](SECURITY_ATTRIBUTES* attributes, const wchar_t* full_name) {
                                return CreateSemaphoreW(attributes, initial_count, maximum_count, full_name);
                            });
}

}  // namespace hm
