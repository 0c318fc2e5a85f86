#include "uninstall/main_dialog.hpp"

#include "hm/lang/settings.hpp"
#include "hm/ui/hooks.hpp"
#include "hm/ui/message_box.hpp"
#include "resources/resource_ids.hpp"
#include "uninstall/about_dialog.hpp"
#include "uninstall/dialog_failure.hpp"
#include "uninstall/texts.hpp"
#include "uninstall/uninstaller.hpp"

#include <string>

namespace uninstall {
namespace {

void set_icons(HWND dialog) {
    const auto& provider = hm::ui::hooks::instance().icon;
    if (!provider)
        return;
    if (HICON icon = provider()) {
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
}

// "&About 'Uninstaller'..." at the end of the system menu. The formatted text
// is tested before it is decorated: decorated, it would never be empty.
void add_about_item(HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (!menu)
        return;
    const std::wstring about = format_text(localized_string(text::uninstaller_name),
                                           localized_string(text::about_caption));
    if (about.empty())
        return;
    const std::wstring item = L"&" + about + L"...";
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUT_BOX, item.c_str());
}

INT_PTR on_init_dialog(HWND dialog, const options* asked) {
    set_icons(dialog);
    SetWindowTextW(dialog, window_caption(true).c_str());
    add_about_item(dialog);
    const std::wstring status = format_text(product_display_name(false), localized_string(text::uninstalling_status));
    ShowWindow(GetDlgItem(dialog, IDC_WAIT_TEXT), SW_HIDE);
    SetDlgItemTextW(dialog, IDOK, localized_string(text::uninstall_button).c_str());
    SetDlgItemTextW(dialog, IDCANCEL, localized_string(text::cancel_button).c_str());
    SetDlgItemTextW(dialog, IDC_KEEP_PRIVATE, localized_string(text::keep_private_settings).c_str());
    SetDlgItemTextW(dialog, IDC_STATUS_TEXT, status.c_str());
    SetDlgItemTextW(dialog, IDC_WAIT_TEXT, localized_string(text::please_wait).c_str());
    // Asked for on the command line; the user may still untick it.
    if (asked && asked->keep_private)
        CheckDlgButton(dialog, IDC_KEEP_PRIVATE, BST_CHECKED);
    return TRUE;
}

bool user_confirms() {
    const std::wstring question =
        format_text(product_display_name(true), localized_string(text::confirm_uninstall));
    // The uninstaller's name alone: the question names the product already.
    const std::wstring caption = localized_string(text::uninstaller_name);
    return hm::ui::message_box(question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
           IDYES;
}

void uninstall(HWND dialog) {
    const bool keep_private =
        SendMessageW(GetDlgItem(dialog, IDC_KEEP_PRIVATE), BM_GETCHECK, 0, 0) == BST_CHECKED;
    ShowWindow(GetDlgItem(dialog, IDC_WAIT_TEXT), SW_SHOW);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_KEEP_PRIVATE), FALSE);
    // The run blocks this thread, and with it every repaint, until it ends.
    // So the whole dialog is painted now, its children included, not only
    // what the system has found invalid so far: the part that the closing
    // confirmation uncovered may be reported to this thread only later.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Wine puts what a thread painted on the screen only when the thread
    // next looks at its message queue, which the run would put off to its
    // end. One look that takes nothing from the queue costs Windows nothing.
    MSG next;
    PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE);
    uninstaller::instance().run(keep_private);
    EndDialog(dialog, uninstalled);
}

INT_PTR on_command(HWND dialog, WORD command) {
    switch (command) {
    case IDOK:
        if (user_confirms())
            uninstall(dialog);
        break;
    case IDCANCEL:
        EndDialog(dialog, cancelled);
        break;
    default:
        return FALSE;
    }
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    return TRUE;
}

INT_PTR on_sys_command(HWND dialog, WPARAM command) {
    // The low four bits of a system command are the system's own.
    if ((command & 0xFFF0) != IDM_ABOUT_BOX)
        return FALSE;
    DialogBoxParamW(hm::lang::resource_module(), MAKEINTRESOURCEW(IDD_ABOUT_BOX), dialog, about_dialog_proc, 0);
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK main_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            return on_init_dialog(dialog, reinterpret_cast<const options*>(lparam));
        case WM_COMMAND:
            return on_command(dialog, LOWORD(wparam));
        case WM_SYSCOMMAND:
            return on_sys_command(dialog, wparam);
        default:
            return FALSE;
        }
    } catch (...) {
        return end_after_failure(dialog, failed);
    }
}

}  // namespace uninstall
