// The baseline of the start-up benchmark: the least a GUI program of this
// tool chain does to show a modal dialog (a template built in memory, no
// resources, no library of ours), closed by Cancel. Built with the same
// compiler, the same static run-time and the same subsystem as the
// uninstaller, so that what remains of the difference is the uninstaller's.

#include <windows.h>

#include <cstddef>

namespace {

// A DLGTEMPLATE with no menu, the default class, a caption, and one button
// (IDCANCEL); the item starts on a DWORD boundary, as the dialog manager
// wants it.
struct alignas(DWORD) dialog_template {
    DLGTEMPLATE header;
    WORD menu = 0;
    WORD window_class = 0;
    wchar_t title[9] = L"Baseline";
    DLGITEMTEMPLATE button;
    WORD button_class_marker = 0xFFFF;
    WORD button_class = 0x0080;
    wchar_t button_text[7] = L"Cancel";
    WORD creation_data = 0;
};

INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    dialog_template t = {};
    t.header.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.header.cdit = 1;
    t.header.cx = 228;
    t.header.cy = 81;
    t.button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    t.button.x = 124;
    t.button.y = 60;
    t.button.cx = 70;
    t.button.cy = 14;
    t.button.id = IDCANCEL;
    static_assert(offsetof(dialog_template, button) % sizeof(DWORD) == 0);
    DialogBoxIndirectParamW(instance, &t.header, nullptr, procedure, 0);
    return 0;
}
