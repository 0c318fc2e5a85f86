// The uninstaller's only window: it names the product, offers to keep the
// private parameters, and runs the uninstall inside its OK handler.
#pragma once

#include "uninstall/options.hpp"

#include <windows.h>

namespace uninstall {

// How the main dialog ends, as DialogBoxParamW answers it.
enum main_dialog_result : INT_PTR {
    uninstalled = 1,  // the run has finished: the uninstaller may remove itself
    cancelled = 2,
    // Something threw and the user has been told; the uninstaller stays, so
    // that it can be started again.
    failed = 3,
};

// The procedure of dialog template IDD_MAIN_DIALOG; its parameter is the
// address of the run's `options`, or 0 for the defaults. No exception
// leaves it: a failure is shown with show_system_error and ends the dialog
// with `failed`.
INT_PTR CALLBACK main_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace uninstall
