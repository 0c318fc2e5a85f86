// Drives the dialogs and message boxes of another program as a user would:
// finds the dialog windows ("#32770") of the program's thread, reads their
// texts, presses their buttons by posting the button's WM_COMMAND, and takes
// pictures of them. Every wait is bounded and throws std::runtime_error when
// its time is up or the program ends first.
#pragma once

#include "support/process.hpp"

#include <boost/filesystem/path.hpp>

#include <windows.h>

#include <functional>
#include <string>

namespace hm_test {

constexpr DWORD program_dialog_timeout_ms = 30 * 1000;

// Tells the wanted dialog from the others that the thread shows.
using dialog_filter = std::function<bool(HWND dialog)>;

// A dialog that has a control with this id (the uninstaller's main dialog
// has its check box 1000, the About box its name line 1019).
dialog_filter with_control(int control_id);
// A message box with this button, and without the control `not_control_id`
// (0: no such condition), which tells it from a dialog with the same button.
dialog_filter message_box_with(int button_id, int not_control_id = 0);

// The first visible dialog of `program`'s first thread that `wanted` accepts.
HWND wait_for_dialog(const child_process& program, const dialog_filter& wanted,
                     DWORD timeout_ms = program_dialog_timeout_ms);

// Waits until `window` no longer exists.
void wait_until_closed(HWND window, DWORD timeout_ms = program_dialog_timeout_ms);

// Waits until the dialog's thread has handled everything sent to it so far,
// so that its painting is done before a picture is taken.
void wait_until_idle(HWND window, DWORD timeout_ms = program_dialog_timeout_ms);

// What a click does: the dialog receives WM_COMMAND with the button's id and
// BN_CLICKED, from the button's window.
void press_button(HWND dialog, int button_id);

// BM_SETCHECK on a check box of the dialog; throws when it does not stick.
void set_check(HWND dialog, int check_box_id, bool ticked);

std::wstring text_of(HWND window);
std::wstring control_text(HWND dialog, int control_id);
bool control_enabled(HWND dialog, int control_id);
bool control_visible(HWND dialog, int control_id);

// The text of a message box: its longest static text (the icon's static has none).
std::wstring message_box_text(HWND box);

// The window as it appears on the screen, written to `bmp` as a 24-bit bitmap
// file; the folder is created when missing.
void save_window_picture(HWND window, const boost::filesystem::path& bmp);

}  // namespace hm_test
