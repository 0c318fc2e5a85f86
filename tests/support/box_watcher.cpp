#include "support/box_watcher.hpp"

#include <vector>

namespace hm_test {
namespace {

constexpr DWORD poll_interval_ms = 20;
constexpr UINT send_timeout_ms = 5000;
// The id that the system gives the text control of a message box.
constexpr int message_box_text_id = 0xFFFF;

BOOL CALLBACK find_dialog(HWND window, LPARAM found) {
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    if (std::wstring(class_name) != L"#32770" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// WM_GETTEXT rather than GetWindowTextW, which does not ask a control of
// another process for its text.
std::wstring window_text(HWND window) {
    if (!window)
        return {};
    std::vector<wchar_t> text(1024);
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, send_timeout_ms, &length))
        return {};
    return std::wstring(text.data(), length);
}

BOOL CALLBACK find_icon(HWND child, LPARAM icon) {
    wchar_t class_name[16] = {};
    GetClassNameW(child, class_name, 16);
    if (_wcsicmp(class_name, L"Static") != 0 || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    DWORD_PTR image = 0;
    SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, send_timeout_ms, &image);
    *reinterpret_cast<HICON*>(icon) = reinterpret_cast<HICON>(image);
    return FALSE;
}

seen_box describe(HWND box) {
    seen_box seen;
    seen.window = box;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.caption = window_text(box);
    seen.text = window_text(GetDlgItem(box, message_box_text_id));
    for (int id = IDOK; id <= IDCONTINUE; ++id) {
        const HWND button = GetDlgItem(box, id);
        if (button && IsWindowVisible(button))
            seen.buttons.insert(id);
    }
    EnumChildWindows(box, find_icon, reinterpret_cast<LPARAM>(&seen.icon));
    return seen;
}

}  // namespace

box_watcher::box_watcher(DWORD thread_id, int button, DWORD timeout_ms)
    : thread_([this, thread_id, button, timeout_ms] { watch(thread_id, button, timeout_ms); }) {}

box_watcher::~box_watcher() {
    finish();
}

std::optional<seen_box> box_watcher::finish() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    return seen_;
}

void box_watcher::watch(DWORD thread_id, int button, DWORD timeout_ms) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (!stop_ && GetTickCount64() < deadline) {
        HWND box = nullptr;
        EnumThreadWindows(thread_id, find_dialog, reinterpret_cast<LPARAM>(&box));
        if (box) {
            seen_ = describe(box);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
            return;
        }
        Sleep(poll_interval_ms);
    }
}

}  // namespace hm_test
