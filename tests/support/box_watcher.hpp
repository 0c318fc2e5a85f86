// Answers one message box of another thread (of this process or of a child)
// as a user would: finds the thread's `#32770` window, notes what it shows,
// and posts the chosen button's WM_COMMAND (support/dialog_watcher.hpp).
#pragma once

#include "support/dialog_watcher.hpp"

#include <windows.h>

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace hm_test {

// What the box showed before it was answered.
struct seen_box {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    // The ids of its visible buttons.
    std::set<int> buttons;
    // The image of its icon control; null without one.
    HICON icon = nullptr;
};

class box_watcher {
public:
    // Watches the windows of `thread_id` until a visible `#32770` window
    // shows up, then answers it with `button`. Gives up after the timeout.
    box_watcher(DWORD thread_id, int button, DWORD timeout_ms = dialog_timeout_ms);
    box_watcher(const box_watcher&) = delete;
    box_watcher& operator=(const box_watcher&) = delete;
    ~box_watcher();

    // Stops watching (at once when no box was found yet) and answers the box
    // that was answered, if any.
    std::optional<seen_box> finish();

private:
    void watch(DWORD thread_id, int button, DWORD timeout_ms);

    std::atomic<bool> stop_{false};
    std::optional<seen_box> seen_;
    std::thread thread_;
};

}  // namespace hm_test
