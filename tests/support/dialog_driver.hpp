// Drives the dialogs and message boxes of one thread, of this process or of
// another program, as a user would: finds the thread's dialog windows
// (class "#32770"), reads what they show, presses their buttons by posting
// the button's WM_COMMAND, and takes pictures of them. Every wait is bounded
// and throws std::runtime_error when its time is up, so that a test showing
// a modal window fails instead of hanging.
#pragma once

#include "support/process.hpp"
#include "support/screen_picture.hpp"

#include <boost/filesystem/path.hpp>

#include <windows.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace hm_test {

constexpr DWORD dialog_timeout_ms = 30 * 1000;

// Tells the wanted dialog from the others that the thread shows; `what`
// names it in the message of a wait that fails.
struct dialog_filter {
    std::string what;
    std::function<bool(HWND dialog)> accepts;
};

dialog_filter any_dialog();
// A dialog that has a control with this id (the uninstaller's main dialog
// has its check box 1000, the About box its name line 1019).
dialog_filter with_control(int control_id);
// A message box with this button, and without the control `not_control_id`
// (0: no such condition), which tells it from a dialog with the same button.
dialog_filter message_box_with(int button_id, int not_control_id = 0);
// A dialog that is none of `known`: the next one the thread shows.
dialog_filter other_than(std::vector<HWND> known);

// The visible dialog windows of `thread`, in the system's enumeration order
// (the most recently shown first).
std::vector<HWND> thread_dialogs(DWORD thread);

// The first visible dialog of `thread` that `wanted` accepts. Gives up early
// when `give_up` (a process, an event) is signalled.
HWND wait_for_dialog(DWORD thread, const dialog_filter& wanted, DWORD timeout_ms = dialog_timeout_ms,
                     HANDLE give_up = nullptr);
// The same for the first thread of `program`, giving up when it ends.
HWND wait_for_dialog(const child_process& program, const dialog_filter& wanted,
                     DWORD timeout_ms = dialog_timeout_ms);

// Waits until `window` is no longer shown: destroyed, or hidden as a dialog
// is when it has ended.
void wait_until_closed(HWND window, DWORD timeout_ms = dialog_timeout_ms);

// Waits until the window's thread has handled everything sent to it so far,
// so that its painting is done before a picture is taken.
void wait_until_idle(HWND window, DWORD timeout_ms = dialog_timeout_ms);

// Moves `window` to the top of its screen's work area, keeping it where it
// was across: other tests centre their windows on the same screen, and one
// that passes over a dialog whose thread is busy leaves its picture there.
void move_to_top_of_screen(HWND window, DWORD timeout_ms = dialog_timeout_ms);

// What a click does: the dialog receives WM_COMMAND with the button's id and
// BN_CLICKED, from the button's window.
void press_button(HWND dialog, int button_id);

// The window of `thread` that has the keyboard focus; null for none.
HWND focused_window(DWORD thread);

// The window of `thread` that has the keyboard focus, once one has it: a
// dialog's window exists, and is found, a moment before the system gives it
// the focus. Throws std::runtime_error when none has it in time.
HWND wait_for_focus(DWORD thread, DWORD timeout_ms = dialog_timeout_ms);

// A key pressed and released on `window`, as the keyboard would send it.
void press_key(HWND window, WPARAM key);

// A key pressed where the keyboard focus of `dialog`'s thread is, or on the
// dialog itself when nothing there has the focus.
void press_key_at_focus(HWND dialog, WPARAM key);

// BM_SETCHECK on a check box of the dialog; throws when it does not stick.
void set_check(HWND dialog, int check_box_id, bool ticked);

// A window's text, asked of its own thread (which answers from its modal
// loop); throws when that thread does not answer in time.
std::wstring text_of(HWND window);
std::wstring control_text(HWND dialog, int control_id);
// Read from the window's state, without a message: they answer also while
// the dialog's thread is busy.
bool control_enabled(HWND dialog, int control_id);
bool control_visible(HWND dialog, int control_id);
RECT control_rect(HWND dialog, int control_id);  // on the screen

// What a message box showed.
struct seen_box {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    // The ids of its visible buttons, and of the one drawn as the default,
    // which has the focus and which Enter presses.
    std::set<int> buttons;
    int default_button = 0;
    // The image of its icon control; null without one.
    HICON icon = nullptr;
};

std::wstring message_box_text(HWND box);
seen_box describe_box(HWND box);

// The pixels of `area` (screen coordinates) of `window`, taken once no
// window of another program lies over it: tests that run at the same time
// centre their windows on the same screen. Throws when one stays there.
screen_picture picture_of(HWND window, const RECT& area, DWORD timeout_ms = dialog_timeout_ms);

// The window as it appears on the screen (picture_of), written to `png` as
// a PNG file; the folder is created when missing.
void save_window_picture(HWND window, const boost::filesystem::path& png);

// Runs `script` on a thread of its own against the dialogs of `thread`: by
// default the thread that builds the script, which then shows its modal
// window. Whatever the script leaves open when it ends or throws is
// cancelled (IDCANCEL posted to each dialog of the thread) until `finish`,
// so a failed script ends the test instead of hanging it.
class dialog_script {
public:
    explicit dialog_script(std::function<void(DWORD thread)> script, DWORD thread = GetCurrentThreadId());
    dialog_script(const dialog_script&) = delete;
    dialog_script& operator=(const dialog_script&) = delete;
    // Finishes, if the caller has not.
    ~dialog_script();

    // Call once the window under test has returned: a wait given
    // `finishing()` ends at once, the cancelling stops, and the thread is
    // joined. The first failure the script reported, empty when none.
    std::string finish();

    HANDLE finishing() const { return finishing_.get(); }

private:
    DWORD thread_;
    unique_handle finishing_;
    std::string failure_;
    std::thread worker_;
};

// Watches, on a thread of its own, for any visible top-level window of the
// process `process_id` (a dialog, a box, any other window), from its
// construction to `finish`: what a program that must show nothing has shown.
// It looks every few milliseconds; a box or a dialog stays until answered,
// so none of them slips past.
class window_watch {
public:
    explicit window_watch(DWORD process_id);
    window_watch(const window_watch&) = delete;
    window_watch& operator=(const window_watch&) = delete;
    ~window_watch();

    // Stops watching and answers each window seen, once, as "class: title".
    std::vector<std::wstring> finish();

private:
    DWORD process_id_;
    unique_handle finishing_;
    std::vector<std::wstring> seen_;
    std::thread worker_;
};

// Answers the first dialog that `thread` shows with `button`, as a user
// would answer a message box, and notes what it showed. Whatever else shows
// up is cancelled until `finish`.
class box_answer {
public:
    box_answer(DWORD thread, int button, DWORD timeout_ms = dialog_timeout_ms);

    // Stops waiting (at once when no box was shown) and answers what the
    // answered box showed; none when no box was answered.
    std::optional<seen_box> finish();

private:
    std::optional<seen_box> seen_;
    dialog_script script_;
};

}  // namespace hm_test
