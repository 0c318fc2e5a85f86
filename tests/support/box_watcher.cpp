#include "support/box_watcher.hpp"

#include <stdexcept>
#include <vector>

namespace hm_test {
namespace {

constexpr DWORD poll_interval_ms = 20;
constexpr UINT answer_timeout_ms = 5000;
// The id that the system gives the text control of a message box.
constexpr int message_box_text_id = 0xFFFF;

BOOL CALLBACK find_icon(HWND child, LPARAM icon) {
    wchar_t class_name[16] = {};
    GetClassNameW(child, class_name, 16);
    if (_wcsicmp(class_name, L"Static") != 0 || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    DWORD_PTR image = 0;
    SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_NORMAL, answer_timeout_ms, &image);
    *reinterpret_cast<HICON*>(icon) = reinterpret_cast<HICON>(image);
    return FALSE;
}

seen_box describe(HWND box) {
    seen_box seen;
    seen.window = box;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.caption = window_text(box);
    if (const HWND text = GetDlgItem(box, message_box_text_id))
        seen.text = window_text(text);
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
        const std::vector<HWND> boxes = thread_dialogs(thread_id);
        if (!boxes.empty()) {
            try {
                seen_ = describe(boxes.front());
                press(boxes.front(), button);
                return;
            } catch (const std::runtime_error&) {
                // Not answering yet: described again on the next round.
            }
        }
        Sleep(poll_interval_ms);
    }
    // Whatever stays undescribed is still answered, so that the caller's
    // modal loop ends and the test fails instead of hanging.
    for (HWND box : thread_dialogs(thread_id))
        press(box, button);
}

}  // namespace hm_test
