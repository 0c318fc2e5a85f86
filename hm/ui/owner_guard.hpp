// The owner of one message box, chosen through the UI hooks or from the
// thread's windows, and the application's notifications around the box.
#pragma once

#include <windows.h>

namespace hm::ui {

class owner_guard {
public:
    // Only a box without a choice (`has_choice` false) may be silent. A box
    // that is shown is announced to the application's modal_notify hook,
    // and its owner is enabled unless it is also the window to re-enable.
    explicit owner_guard(bool has_choice);
    owner_guard(const owner_guard&) = delete;
    owner_guard& operator=(const owner_guard&) = delete;
    // Ends the box: enables `reenable` and tells modal_notify; a silent
    // guard does nothing.
    ~owner_guard();

    HWND reenable = nullptr;
    HWND owner = nullptr;
    bool silent = false;
};

// The EnumThreadWindows callback of the owner search: stores at the HWND that
// `found` points to the root owner of the first window whose root owner has
// a caption, and stops there.
BOOL CALLBACK find_captioned_window(HWND window, LPARAM found);

}  // namespace hm::ui
