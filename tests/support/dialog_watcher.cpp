#include "support/dialog_watcher.hpp"

#include <exception>
#include <stdexcept>

namespace hm_test {
namespace {

constexpr DWORD poll_interval_ms = 20;

BOOL CALLBACK collect_dialog(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> thread_dialogs(DWORD thread) {
    std::vector<HWND> found;
    EnumThreadWindows(thread, collect_dialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND wait_for_new_dialog(DWORD thread, const std::vector<HWND>& known, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    do {
        for (HWND dialog : thread_dialogs(thread)) {
            bool seen = false;
            for (HWND k : known)
                seen |= k == dialog;
            if (!seen)
                return dialog;
        }
        Sleep(poll_interval_ms);
    } while (GetTickCount64() < end);
    return nullptr;
}

bool wait_until_gone(HWND dialog, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (IsWindow(dialog) && IsWindowVisible(dialog)) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(poll_interval_ms);
    }
    return true;
}

void press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::wstring window_text(HWND window) {
    // Asked of the window's own thread, which answers from its modal loop;
    // bounded, since that thread may be busy or hung. Not SMTO_ABORTIFHUNG:
    // a test's main thread that has not pumped messages for 5 s counts as
    // hung until its first modal loop runs, and its first box went
    // undescribed under load.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, dialog_timeout_ms, &length))
        throw std::runtime_error("no answer to WM_GETTEXTLENGTH");
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, dialog_timeout_ms, &copied))
        throw std::runtime_error("no answer to WM_GETTEXT");
    text.resize(copied);
    return text;
}

dialog_watcher::dialog_watcher(std::function<void(DWORD thread)> script)
    : thread_(GetCurrentThreadId()), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!done_)
        throw std::runtime_error("CreateEventW failed");
    worker_ = std::thread([this, script = std::move(script)] {
        try {
            script(thread_);
        } catch (const std::exception& e) {
            failure_ = e.what();
        } catch (...) {
            failure_ = "unknown exception in the dialog script";
        }
        // Whatever the script left open goes, so that the modal loop returns.
        while (WaitForSingleObject(done_, poll_interval_ms * 5) == WAIT_TIMEOUT)
            for (HWND dialog : thread_dialogs(thread_))
                press(dialog, IDCANCEL);
    });
}

std::string dialog_watcher::finish() {
    if (worker_.joinable()) {
        SetEvent(done_);
        worker_.join();
    }
    return failure_;
}

dialog_watcher::~dialog_watcher() {
    finish();
    CloseHandle(done_);
}

}  // namespace hm_test
