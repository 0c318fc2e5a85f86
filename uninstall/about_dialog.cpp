#include "uninstall/about_dialog.hpp"

#include "hm/ui/window_placement.hpp"
#include "hm/version_info.hpp"
#include "resources/resource_ids.hpp"
#include "uninstall/dialog_failure.hpp"
#include "uninstall/texts.hpp"

namespace uninstall {
namespace {

// Centred on the owner (the main dialog), then kept on screen, so that a
// main dialog near a monitor's edge does not push the box out of sight.
void centre_on_owner(HWND dialog) {
    HWND owner = GetParent(dialog);
    if (!owner)
        return;
    const RECT o = hm::ui::window_rect(owner);
    RECT r = hm::ui::window_rect(dialog);
    OffsetRect(&r, ((o.left + o.right) - (r.left + r.right)) / 2, ((o.top + o.bottom) - (r.top + r.bottom)) / 2);
    hm::ui::keep_on_screen(r);
    hm::ui::move_window(dialog, r);
}

INT_PTR on_init_dialog(HWND dialog) {
    const std::wstring caption = format_text(window_caption(false), localized_string(text::about_caption));
    if (!caption.empty())
        SetWindowTextW(dialog, caption.c_str());
    const auto version = hm::version_info::of_module();
    SetDlgItemTextW(dialog, IDC_ABOUT_NAME, version.display_name().c_str());
    SetDlgItemTextW(dialog, IDC_ABOUT_LEGAL, version.legal_notice().c_str());
    centre_on_owner(dialog);
    return TRUE;
}

INT_PTR on_command(HWND dialog, WORD command) {
    if (command != IDOK && command != IDCANCEL)
        return FALSE;
    EndDialog(dialog, command);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK about_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            return on_init_dialog(dialog);
        case WM_COMMAND:
            return on_command(dialog, LOWORD(wparam));
        default:
            return FALSE;
        }
    } catch (...) {
        // The box closes as if cancelled; the main dialog carries on.
        return end_after_failure(dialog, IDCANCEL);
    }
}

}  // namespace uninstall
