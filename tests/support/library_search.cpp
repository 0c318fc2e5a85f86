#include "support/library_search.hpp"

#include <windows.h>

namespace hm_test {

library_search_result search_library(const std::wstring& name) {
    // Imported by none of the programs, so the search must find it.
    if (const HMODULE system_library = LoadLibraryW(L"msimg32.dll"))
        FreeLibrary(system_library);
    else
        return system_library_not_found;
    const HMODULE library = LoadLibraryW(name.c_str());
    if (!library)
        return library_not_found;
    FreeLibrary(library);
    return library_loaded;
}

}  // namespace hm_test
