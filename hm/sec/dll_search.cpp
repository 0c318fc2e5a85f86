#include "hm/sec/dll_search.hpp"

namespace hm::sec {

set_default_dll_directories_function find_set_default_dll_directories() noexcept {
    // Always loaded: every process maps kernel32 before its first instruction.
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (!kernel32)
        return nullptr;
    return reinterpret_cast<set_default_dll_directories_function>(
        reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")));
}

bool restrict_dll_search(set_default_dll_directories_function set_default) noexcept {
    // Not even the program's own folder: both programs are linked whole and
    // load nothing but the system's libraries.
    if (set_default && set_default(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return true;
    return SetDllDirectoryW(L"") != FALSE;
}

bool restrict_dll_search() noexcept {
    return restrict_dll_search(find_set_default_dll_directories());
}

}  // namespace hm::sec
