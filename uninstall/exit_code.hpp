// The exit codes of a quiet run: the numbers that deployment tools already
// read from the system's own installer. A run without "/quiet" ends with 0,
// as it always has.
#pragma once

#include <windows.h>

namespace uninstall::exit_code {

// Every logged item is gone or kept by the rules.
inline constexpr DWORD success = ERROR_SUCCESS;
// An option that is not understood, or "/log" without its file.
inline constexpr DWORD invalid_parameter = ERROR_INVALID_PARAMETER;
// Not an administrator: ERROR_ELEVATION_REQUIRED, which mingw-w64's
// headers do not name.
inline constexpr DWORD elevation_required = 740;
// Another copy of the uninstaller (or the product) holds the application mutex.
inline constexpr DWORD already_running = ERROR_INSTALL_ALREADY_RUNNING;
// The product is running, the install log cannot be read, the run failed,
// or a logged item that should have gone is still there.
inline constexpr DWORD failure = ERROR_INSTALL_FAILURE;

}  // namespace uninstall::exit_code
