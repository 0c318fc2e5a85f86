#include "hm/sec/advapi32.hpp"

#include "hm/sec/hresult.hpp"

namespace hm::sec {

namespace {

// Null until a binding finds or loads the module; never released, since the
// bound addresses stay in use until the process ends.
HMODULE advapi32_module = nullptr;

}  // namespace

advapi32_exports& advapi32() {
    static advapi32_exports slots;
    return slots;
}

void bind_advapi32(FARPROC& slot, const char* name) {
    if (slot)
        return;
    if (!advapi32_module) {
        advapi32_module = GetModuleHandleW(L"advapi32.dll");
        if (!advapi32_module)
            advapi32_module = LoadLibraryExW(L"advapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        // Systems without the search flags (Windows 7 lacking KB2533623)
        // reject it with ERROR_INVALID_PARAMETER.
        if (!advapi32_module)
            advapi32_module = LoadLibraryExW(L"advapi32.dll", nullptr, 0);
        if (!advapi32_module)
            throw e_unexpected;
    }
    const FARPROC address = GetProcAddress(advapi32_module, name);
    if (!address)
        throw e_notimpl;
    slot = address;
}

}  // namespace hm::sec
