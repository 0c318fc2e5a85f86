#include "support/wine.hpp"

#include <windows.h>

namespace hm_test::wine {

bool running() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace hm_test::wine
