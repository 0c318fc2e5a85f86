// What both dialog procedures do with an exception that reaches their edge,
// which the system's dialog code must never see.
#pragma once

#include <windows.h>

namespace uninstall {

// Called inside a catch handler: shows the current exception with
// show_system_error (a system code as itself, anything else as an
// unspecified failure), ends `dialog` with `result` and answers the message
// as handled. Never throws.
INT_PTR end_after_failure(HWND dialog, INT_PTR result) noexcept;

}  // namespace uninstall
