// The message box that tells the user about a failed system call.
#pragma once

#include <windows.h>

namespace uninstall {

// Shows the system's text for `code` (a Win32 code or an HRESULT), or the
// localized "unknown error" when the system has none, under the application
// title with an exclamation icon, and waits until the user closes it. A box
// that cannot be shown sends its text to the debugger output instead: the
// error being reported is the one that matters, and no one is left to tell.
void show_system_error(DWORD code);

}  // namespace uninstall
