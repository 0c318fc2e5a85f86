// The DLL search of a program that runs elevated: by default Windows looks
// for a library that is not in the system folders in the current folder and
// along PATH, places that a standard user may write to, and would load what
// such a user planted there by its bare name. Shared by the uninstaller and
// its self-removal program, which links nothing else of the library.
#pragma once

#include <windows.h>

namespace hm::sec {

// SetDefaultDllDirectories' shape. Windows 7 has the export only with its
// loader update, so it is looked up rather than imported: an import would
// stop the programs from starting without that update.
using set_default_dll_directories_function = BOOL(WINAPI*)(DWORD directory_flags);

// kernel32's SetDefaultDllDirectories; null where the system has none.
set_default_dll_directories_function find_set_default_dll_directories() noexcept;

// Makes the system folder the only place where a library is looked for by
// its bare name, through `set_default`; without it, or when it refuses,
// takes at least the current folder out of the search (SetDllDirectoryW with
// an empty text), which is all Windows 7 without its loader update can do.
// True when the system accepted either. Shows nothing and never throws.
bool restrict_dll_search(set_default_dll_directories_function set_default) noexcept;

// The same through the system's function: the first thing a program that
// runs elevated does, before anything loads a library on its behalf.
bool restrict_dll_search() noexcept;

}  // namespace hm::sec
