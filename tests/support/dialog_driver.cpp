#include "support/dialog_driver.hpp"

#include "support/wine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace hm_test {
namespace {

constexpr DWORD poll_interval_ms = 20;
// What a script left open is cancelled this often until it is finished.
constexpr DWORD cancel_interval_ms = 5 * poll_interval_ms;
// The id that the system gives the text control of a message box.
constexpr int message_box_text_id = 0xFFFF;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

bool is_dialog(HWND window) {
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    return std::wstring(class_name) == L"#32770";
}

BOOL CALLBACK collect_dialog(HWND window, LPARAM found) {
    if (IsWindowVisible(window) && is_dialog(window))
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

bool is_closed(HWND window) {
    return !IsWindow(window) || !IsWindowVisible(window);
}

// Polls `done` until it answers true or the time is up; gives up early when
// `give_up` is signalled, after one last look.
template <class Done>
bool poll(Done done, DWORD timeout_ms, HANDLE give_up = nullptr) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        if (done())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        if (!give_up)
            Sleep(poll_interval_ms);
        else if (WaitForSingleObject(give_up, poll_interval_ms) == WAIT_OBJECT_0)
            return done();
    }
}

// Not SMTO_ABORTIFHUNG: a test's main thread that has not pumped messages
// for 5 s counts as hung until its first modal loop runs, and its first box
// went undescribed under load.
LRESULT send_bounded(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_BLOCK, dialog_timeout_ms, &result))
        fail("the window did not answer message " + std::to_string(message));
    return static_cast<LRESULT>(result);
}

void post_command(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

HWND control(HWND dialog, int control_id) {
    const HWND found = GetDlgItem(dialog, control_id);
    if (!found)
        throw std::runtime_error("the dialog has no control " + std::to_string(control_id));
    return found;
}

BOOL CALLBACK find_icon(HWND child, LPARAM icon) {
    wchar_t class_name[16] = {};
    GetClassNameW(child, class_name, 16);
    if (lstrcmpiW(class_name, L"Static") != 0 || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    *reinterpret_cast<HICON*>(icon) = reinterpret_cast<HICON>(send_bounded(child, STM_GETICON, 0, 0));
    return FALSE;
}

struct cover_search {
    DWORD process;  // whose windows do not count
    RECT area;
    bool covered;
};

BOOL CALLBACK find_cover(HWND window, LPARAM lparam) {
    auto& search = *reinterpret_cast<cover_search*>(lparam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    RECT r{}, common{};
    if (process != search.process && IsWindowVisible(window) && GetWindowRect(window, &r) &&
        IntersectRect(&common, &r, &search.area)) {
        search.covered = true;
        return FALSE;
    }
    return TRUE;
}

// Whether a window of another program than `window`'s lies over `area`.
// Above or below: the order that the system keeps is not always the one on
// the screen under Wine, whose windows of different programs are stacked by
// each program on its own.
bool covered_by_another_program(HWND window, const RECT& area) {
    cover_search search{0, area, false};
    GetWindowThreadProcessId(window, &search.process);
    EnumWindows(find_cover, reinterpret_cast<LPARAM>(&search));
    return search.covered;
}

// On the emulator the framework's watcher of a thread, which it starts
// suspended with the thread's first SCOPED_TRACE, crashed or hung the
// program now and then when it started beside or just before a script's
// thread (wine::breaks_older_threads_in_exceptions): in a program that
// drives dialogs, the first thread's watcher starts before any other thread.
const bool watcher_started_first = [] {
    if (wine::breaks_older_threads_in_exceptions()) {
        const testing::ScopedTrace first_trace(__FILE__, __LINE__, "");
    }
    return true;
}();

}  // namespace

dialog_filter any_dialog() {
    return {"a dialog", [](HWND) { return true; }};
}

dialog_filter with_control(int control_id) {
    return {"a dialog with control " + std::to_string(control_id),
            [control_id](HWND dialog) { return GetDlgItem(dialog, control_id) != nullptr; }};
}

dialog_filter message_box_with(int button_id, int not_control_id) {
    return {"a message box with button " + std::to_string(button_id),
            [button_id, not_control_id](HWND dialog) {
                return GetDlgItem(dialog, button_id) != nullptr &&
                       (not_control_id == 0 || GetDlgItem(dialog, not_control_id) == nullptr);
            }};
}

dialog_filter other_than(std::vector<HWND> known) {
    return {"a dialog other than the " + std::to_string(known.size()) + " known",
            [known = std::move(known)](HWND dialog) {
                for (HWND k : known)
                    if (k == dialog)
                        return false;
                return true;
            }};
}

std::vector<HWND> thread_dialogs(DWORD thread) {
    std::vector<HWND> found;
    EnumThreadWindows(thread, collect_dialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND wait_for_dialog(DWORD thread, const dialog_filter& wanted, DWORD timeout_ms, HANDLE give_up) {
    HWND found = nullptr;
    poll(
        [&] {
            for (HWND dialog : thread_dialogs(thread))
                if (wanted.accepts(dialog)) {
                    found = dialog;
                    return true;
                }
            return false;
        },
        timeout_ms, give_up);
    if (!found)
        throw std::runtime_error(wanted.what + " did not appear in time");
    return found;
}

HWND wait_for_dialog(const child_process& program, const dialog_filter& wanted, DWORD timeout_ms) {
    try {
        return wait_for_dialog(program.main_thread_id(), wanted, timeout_ms, program.handle());
    } catch (const std::runtime_error&) {
        DWORD exit_code = STILL_ACTIVE;
        GetExitCodeProcess(program.handle(), &exit_code);
        if (exit_code != STILL_ACTIVE)
            throw std::runtime_error("the program ended with exit code " +
                                     std::to_string(static_cast<long>(exit_code)) + " before it showed " +
                                     wanted.what);
        throw;
    }
}

void wait_until_closed(HWND window, DWORD timeout_ms) {
    if (!poll([&] { return is_closed(window); }, timeout_ms))
        throw std::runtime_error("the window did not close in time");
}

void wait_until_idle(HWND window, DWORD timeout_ms) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, timeout_ms, &result))
        fail("the window's thread did not become idle");
    // WM_PAINT comes after sent messages; a second round trip lets the
    // thread's queue run dry once more before the picture is taken.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, timeout_ms, &result))
        fail("the window's thread did not become idle");
}

void move_to_top_of_screen(HWND window, DWORD timeout_ms) {
    RECT r{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(window, &r) || !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        fail("finding the window's screen");
    // Carried out by the window's thread; the wait for that thread is the
    // bounded one.
    if (!SetWindowPos(window, nullptr, r.left, monitor.rcWork.top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS))
        fail("SetWindowPos");
    wait_until_idle(window, timeout_ms);
}

void press_button(HWND dialog, int button_id) {
    const HWND button = control(dialog, button_id);
    if (!PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button_id, BN_CLICKED), reinterpret_cast<LPARAM>(button)))
        fail("PostMessageW");
}

HWND focused_window(DWORD thread) {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof(gui);
    if (!GetGUIThreadInfo(thread, &gui))
        fail("GetGUIThreadInfo");
    return gui.hwndFocus;
}

HWND wait_for_focus(DWORD thread, DWORD timeout_ms) {
    HWND focus = nullptr;
    if (!poll([&] { return (focus = focused_window(thread)) != nullptr; }, timeout_ms))
        throw std::runtime_error("no window took the keyboard focus in time");
    return focus;
}

void press_key(HWND window, WPARAM key) {
    // Repeat count 1; the key-up also has its previous state and transition bits.
    if (!PostMessageW(window, WM_KEYDOWN, key, 1) || !PostMessageW(window, WM_KEYUP, key, 0xC0000001))
        fail("PostMessageW");
}

void press_key_at_focus(HWND dialog, WPARAM key) {
    const HWND focus = focused_window(GetWindowThreadProcessId(dialog, nullptr));
    press_key(focus ? focus : dialog, key);
}

void set_check(HWND dialog, int check_box_id, bool ticked) {
    const HWND box = control(dialog, check_box_id);
    const WPARAM state = ticked ? BST_CHECKED : BST_UNCHECKED;
    send_bounded(box, BM_SETCHECK, state, 0);
    if (static_cast<WPARAM>(send_bounded(box, BM_GETCHECK, 0, 0)) != state)
        throw std::runtime_error("the check box did not take its new state");
}

std::wstring text_of(HWND window) {
    // WM_GETTEXT, unlike GetWindowTextW, reaches the control of another
    // process itself, and its text is copied across.
    const auto length = static_cast<std::size_t>(send_bounded(window, WM_GETTEXTLENGTH, 0, 0));
    std::vector<wchar_t> text(length + 1);
    const auto copied = static_cast<std::size_t>(
        send_bounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    return std::wstring(text.data(), copied < text.size() ? copied : length);
}

std::wstring control_text(HWND dialog, int control_id) {
    return text_of(control(dialog, control_id));
}

bool control_enabled(HWND dialog, int control_id) {
    return IsWindowEnabled(control(dialog, control_id)) != FALSE;
}

bool control_visible(HWND dialog, int control_id) {
    return (GetWindowLongW(control(dialog, control_id), GWL_STYLE) & WS_VISIBLE) != 0;
}

RECT control_rect(HWND dialog, int control_id) {
    RECT r{};
    if (!GetWindowRect(control(dialog, control_id), &r))
        fail("GetWindowRect");
    return r;
}

std::wstring message_box_text(HWND box) {
    return control_text(box, message_box_text_id);
}

seen_box describe_box(HWND box) {
    seen_box seen;
    seen.window = box;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.caption = text_of(box);
    seen.text = message_box_text(box);
    for (int id = IDOK; id <= IDCONTINUE; ++id) {
        const HWND button = GetDlgItem(box, id);
        if (button && IsWindowVisible(button))
            seen.buttons.insert(id);
    }
    for (int id : seen.buttons)
        if ((GetWindowLongW(GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.default_button = id;
    EnumChildWindows(box, find_icon, reinterpret_cast<LPARAM>(&seen.icon));
    return seen;
}

screen_picture picture_of(HWND window, const RECT& area, DWORD timeout_ms) {
    // Uncovered for a moment before the picture and still after it: the
    // screen shows a window a little after the system has hidden it.
    constexpr DWORD settle_ms = 100;
    const auto uncovered = [&] { return !covered_by_another_program(window, area); };
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    while (GetTickCount64() < deadline) {
        if (uncovered()) {
            Sleep(settle_ms);
            if (uncovered()) {
                screen_picture picture = take_picture(area);
                if (uncovered())
                    return picture;
            }
        }
        Sleep(poll_interval_ms);
    }
    throw std::runtime_error("a window of another program stayed over the picture");
}

void save_window_picture(HWND window, const boost::filesystem::path& png) {
    RECT r{};
    if (!GetWindowRect(window, &r))
        fail("GetWindowRect");
    save_png(picture_of(window, r), png);
}

dialog_script::dialog_script(std::function<void(DWORD thread)> script, DWORD thread)
    : thread_(thread), finishing_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!finishing_)
        fail("CreateEventW");
    worker_ = std::thread([this, script = std::move(script)] {
        try {
            script(thread_);
        } catch (const std::exception& e) {
            failure_ = e.what();
        } catch (...) {
            failure_ = "unknown exception in the dialog script";
        }
        while (WaitForSingleObject(finishing_.get(), cancel_interval_ms) == WAIT_TIMEOUT)
            for (HWND dialog : thread_dialogs(thread_))
                post_command(dialog, IDCANCEL);
    });
}

std::string dialog_script::finish() {
    if (worker_.joinable()) {
        SetEvent(finishing_.get());
        worker_.join();
    }
    return failure_;
}

dialog_script::~dialog_script() {
    finish();
}

box_answer::box_answer(DWORD thread, int button, DWORD timeout_ms)
    : script_(
          [this, button, timeout_ms](DWORD thread) {
              const HWND box = wait_for_dialog(thread, any_dialog(), timeout_ms, script_.finishing());
              // Noted before anything else can fail: a box was shown.
              seen_.emplace().window = box;
              *seen_ = describe_box(box);
              press_button(box, button);
          },
          thread) {}

std::optional<seen_box> box_answer::finish() {
    script_.finish();
    return seen_;
}

namespace {

constexpr DWORD window_watch_interval_ms = 5;

struct watched {
    DWORD process_id;
    std::vector<std::wstring>* seen;
};

BOOL CALLBACK note_visible_window(HWND window, LPARAM context) {
    const auto& watch = *reinterpret_cast<const watched*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != watch.process_id || !IsWindowVisible(window))
        return TRUE;
    wchar_t class_name[256] = {};
    GetClassNameW(window, class_name, 256);
    wchar_t title[256] = {};
    // Not GetWindowTextW, which sends a message that a busy window answers late.
    InternalGetWindowText(window, title, 256);
    const std::wstring description = std::wstring(class_name) + L": " + title;
    if (std::find(watch.seen->begin(), watch.seen->end(), description) == watch.seen->end())
        watch.seen->push_back(description);
    return TRUE;
}

}  // namespace

window_watch::window_watch(DWORD process_id)
    : process_id_(process_id), finishing_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!finishing_)
        throw std::runtime_error("CreateEventW failed");
    worker_ = std::thread([this] {
        watched watch{process_id_, &seen_};
        do
            EnumWindows(note_visible_window, reinterpret_cast<LPARAM>(&watch));
        while (WaitForSingleObject(finishing_.get(), window_watch_interval_ms) == WAIT_TIMEOUT);
    });
}

window_watch::~window_watch() { finish(); }

std::vector<std::wstring> window_watch::finish() {
    if (worker_.joinable()) {
        SetEvent(finishing_.get());
        worker_.join();
    }
    return seen_;
}

}  // namespace hm_test
