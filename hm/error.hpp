// The library's error conventions: failed system calls and HRESULTs travel as
// std::system_error in the system category, impossible states as
// std::logic_error, and the system describes its own codes in words.
#pragma once

#include <windows.h>

#include <string>

namespace hm {

// Win32 codes and HRESULTs alike; all 32 bits are kept as the error value.
[[noreturn]] void throw_system_error(int code);

[[noreturn]] void throw_logic_error();

// The system's text for a Win32 code or an HRESULT without trailing line
// breaks, in `language` (0: the system's choice). A code without any text
// gives the text of E_FAIL, and "Error" when even that is missing.
std::wstring system_error_text(DWORD code, LANGID language);

}  // namespace hm
