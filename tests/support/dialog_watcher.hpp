// Drives the dialogs and message boxes of one thread from another: finds the
// thread's dialog windows (class "#32770") and posts button commands to them,
// every wait bounded, so that a test showing a modal dialog never hangs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace hm_test {

constexpr DWORD dialog_timeout_ms = 20 * 1000;

// The visible dialog windows of `thread`, most recently shown first.
std::vector<HWND> thread_dialogs(DWORD thread);

// Waits until `thread` shows a dialog other than those in `known`; null after
// the timeout.
HWND wait_for_new_dialog(DWORD thread, const std::vector<HWND>& known, DWORD timeout_ms = dialog_timeout_ms);

// Waits until `dialog` is gone; false after the timeout.
bool wait_until_gone(HWND dialog, DWORD timeout_ms = dialog_timeout_ms);

// Posts the click of button `id`, as the dialog manager would send it.
void press(HWND dialog, int id);

// The text of a window of another thread of this process; throws
// std::runtime_error when that thread does not answer in time.
std::wstring window_text(HWND window);

// Runs `script` on a thread of its own against the dialogs of the thread that
// built the watcher. Whatever the script leaves open when it ends or throws is
// cancelled (IDCANCEL posted to each dialog of the thread) until the caller's
// modal loop returns, so a failed script ends the test instead of hanging it.
class dialog_watcher {
public:
    explicit dialog_watcher(std::function<void(DWORD thread)> script);
    dialog_watcher(const dialog_watcher&) = delete;
    dialog_watcher& operator=(const dialog_watcher&) = delete;
    // Cancels what is still open and joins the thread.
    ~dialog_watcher();

    // Call once the dialog under test has returned: stops the cancelling and
    // joins. The first failure the script reported, empty when none.
    std::string finish();

private:
    DWORD thread_;
    HANDLE done_;  // set by the caller's finish
    std::string failure_;
    std::thread worker_;
};

}  // namespace hm_test
