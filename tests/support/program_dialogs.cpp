/*
 * Drives another program's dialogs from outside. Dialogs are found by enumerating the top-level
 * windows of the child's main thread, with a caller-supplied filter. Text and check state travel
 * through bounded sent messages, and clicks are posted. poll() does every bounded wait: it checks
 * a condition in 20 ms steps until a deadline or until the child process ends. wait_for_dialog,
 * wait_until_closed and wait_until_idle give way to press_button, set_check and the text readers.
 * save_window_picture copies the window's screen area into a bitmap file.
 */
#include "support/program_dialogs.hpp"

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace hm_test {
namespace {

// Also the wait on the process handle, so an ending process is noticed within one interval.
constexpr DWORD poll_interval_ms = 20;

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

// "#32770" is the window class of dialogs and message boxes; a longer class name is truncated to
// 15 characters and never matches.
bool is_dialog(HWND window) {
    wchar_t class_name[16] = {};
    GetClassNameW(window, class_name, 16);
    return std::wstring(class_name) == L"#32770";
}

struct search {
    const dialog_filter* wanted;
    HWND found;
};

// Returning FALSE stops EnumThreadWindows at the first match.
BOOL CALLBACK check_window(HWND window, LPARAM lparam) {
    auto& s = *reinterpret_cast<search*>(lparam);
    if (IsWindowVisible(window) && is_dialog(window) && (*s.wanted)(window)) {
        s.found = window;
        return FALSE;
    }
    return TRUE;
}

// A bounded wait that polls `done` and gives up early when `process` ends.
template <class Done>
bool poll(Done done, DWORD timeout_ms, HANDLE process = nullptr) {
    // GetTickCount64 is used because its 64-bit count does not wrap around the way GetTickCount
    // does.
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        if (done())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        // When the process ends, the condition gets one last check, since the dialog may already
        // have been found.
        if (process && WaitForSingleObject(process, poll_interval_ms) == WAIT_OBJECT_0)
            return done();
        if (!process)
            Sleep(poll_interval_ms);
    }
}

// Fails after program_dialog_timeout_ms, or sooner if the receiving thread is hung, instead of
// blocking the test.
LRESULT send_bounded(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_BLOCK, program_dialog_timeout_ms,
                             &result))
        fail("the window did not answer message " + std::to_string(message));
    return static_cast<LRESULT>(result);
}

}  // namespace

dialog_filter with_control(int control_id) {
    return [control_id](HWND dialog) { return GetDlgItem(dialog, control_id) != nullptr; };
}

dialog_filter message_box_with(int button_id, int not_control_id) {
    return [button_id, not_control_id](HWND dialog) {
        // A not_control_id of 0 disables the exclusion.
        return GetDlgItem(dialog, button_id) != nullptr &&
               (not_control_id == 0 || GetDlgItem(dialog, not_control_id) == nullptr);
    };
}

HWND wait_for_dialog(const child_process& program, const dialog_filter& wanted, DWORD timeout_ms) {
    search s{&wanted, nullptr};
    const bool found = poll(
        [&] {
            // Only the main thread's top-level windows are searched, so dialogs of other threads
            // are never found.
            EnumThreadWindows(program.main_thread_id(), check_window, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        timeout_ms, program.handle());
    if (found)
        return s.found;
    // Stays STILL_ACTIVE when GetExitCodeProcess fails, so that case reports a timeout.
    DWORD exit_code = STILL_ACTIVE;
    GetExitCodeProcess(program.handle(), &exit_code);
    if (exit_code != STILL_ACTIVE)
        throw std::runtime_error("the program ended with exit code " + std::to_string(static_cast<long>(exit_code)) +
                                 " before it showed the dialog");
    throw std::runtime_error("the dialog did not appear in time");
}

void wait_until_closed(HWND window, DWORD timeout_ms) {
    if (!poll([&] { return !IsWindow(window); }, timeout_ms))
        throw std::runtime_error("the window did not close in time");
}

void wait_until_idle(HWND window, DWORD timeout_ms) {
    DWORD_PTR result = 0;
    // WM_NULL returns only once the thread has handled all earlier sent messages.
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout_ms, &result))
        fail("the window's thread did not become idle");
    // WM_PAINT comes after sent messages; a second round trip lets the
    // thread's queue run dry once more before the picture is taken.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, timeout_ms, &result))
        fail("the window's thread did not become idle");
}

void press_button(HWND dialog, int button_id) {
    const HWND button = GetDlgItem(dialog, button_id);
    if (!button)
        throw std::runtime_error("the dialog has no button " + std::to_string(button_id));
    // Posted rather than sent, so a click that opens a modal dialog does not block the test.
    if (!PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button_id, BN_CLICKED), reinterpret_cast<LPARAM>(button)))
        fail("PostMessageW");
}

void set_check(HWND dialog, int check_box_id, bool ticked) {
    const HWND box = GetDlgItem(dialog, check_box_id);
    if (!box)
        throw std::runtime_error("the dialog has no check box " + std::to_string(check_box_id));
    const WPARAM state = ticked ? BST_CHECKED : BST_UNCHECKED;
    send_bounded(box, BM_SETCHECK, state, 0);
    // The state is read back, since a control may refuse or change a BM_SETCHECK.
    if (static_cast<WPARAM>(send_bounded(box, BM_GETCHECK, 0, 0)) != state)
        throw std::runtime_error("the check box did not take its new state");
}

std::wstring text_of(HWND window) {
    // WM_GETTEXT, unlike GetWindowTextW, reaches the control of another
    // process itself, and its text is copied across.
    const auto length = static_cast<std::size_t>(send_bounded(window, WM_GETTEXTLENGTH, 0, 0));
    // One more unit than the length, for the terminating NUL.
    std::vector<wchar_t> text(length + 1);
    const auto copied = static_cast<std::size_t>(
        send_bounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    // WM_GETTEXT returns the units copied without the NUL: length 5, buffer 6, 5 copied gives 5
    // units; fewer means the text shrank in between.
    return std::wstring(text.data(), copied < text.size() ? copied : length);
}

std::wstring control_text(HWND dialog, int control_id) {
    const HWND control = GetDlgItem(dialog, control_id);
    if (!control)
        throw std::runtime_error("the dialog has no control " + std::to_string(control_id));
    return text_of(control);
}

bool control_enabled(HWND dialog, int control_id) {
    // A missing control gives a null window, which reads as disabled.
    return IsWindowEnabled(GetDlgItem(dialog, control_id)) != FALSE;
}

bool control_visible(HWND dialog, int control_id) {
    // Checks the control's own WS_VISIBLE style only, not whether its parent is shown; a missing
    // control reads as hidden.
    return (GetWindowLongW(GetDlgItem(dialog, control_id), GWL_STYLE) & WS_VISIBLE) != 0;
}

std::wstring message_box_text(HWND box) {
    std::wstring longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t class_name[16] = {};
        GetClassNameW(child, class_name, 16);
        // Every non-static child is skipped.
        if (lstrcmpiW(class_name, L"Static") != 0)
            continue;
        std::wstring text = text_of(child);
        // Strictly longer, so among equal lengths the first static text wins.
        if (text.size() > longest.size())
            longest = std::move(text);
    }
    return longest;
}

void save_window_picture(HWND window, const boost::filesystem::path& bmp) {
    RECT r = {};
    if (!GetWindowRect(window, &r))
        fail("GetWindowRect");
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        throw std::runtime_error("the window has no area to take a picture of");

    // The screen as the user sees it, not the window's own drawing: what is
    // on top of the window shows too, as in any screenshot.
    const HDC screen = GetDC(nullptr);
    if (!screen)
        fail("GetDC");
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies from screen coordinates, so whatever covers the window is captured too.
    const BOOL copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // Deselected before GetDIBits, which needs the bitmap outside any device context.
    SelectObject(memory, previous);

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;  // positive: rows bottom-up, as a bitmap file keeps them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Rows are padded to 4 bytes: a width of 101 gives 303 bytes, rounded to 304.
    const std::size_t row_bytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<char> pixels(row_bytes * static_cast<std::size_t>(height));
    const int rows = copied ? GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                        reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS)
                            : 0;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // A failed BitBlt leaves rows at 0, so it fails here as well.
    if (rows != height)
        fail("copying the screen");

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(header);
    // The file size is both headers plus all padded rows.
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    header.biSizeImage = static_cast<DWORD>(pixels.size());
    boost::filesystem::create_directories(bmp.parent_path());
    boost::filesystem::ofstream out(bmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    if (!out)
        throw std::runtime_error("cannot write " + bmp.string());
}

}  // namespace hm_test
