// The self-removal program's command-line arguments: the values of the two
// handles that it inherits from the uninstaller besides the record's process
// handle, the file mapping that holds the record and the event that lets the
// uninstaller go. The elevated uninstaller writes them, so no other program
// can change them; they name no object that another program could reach.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace uninstall {

struct self_removal_handles {
    HANDLE mapping;
    HANDLE event;
};

// "<mapping> <event>": each value a pointer-sized unsigned number in
// decimal, one blank between them.
std::wstring format_self_removal_arguments(const self_removal_handles& handles);

// The two values of a text in exactly that form; nothing for any other text:
// one value or three, signs, letters, other blanks, leading zeros, a zero,
// or a value too large for a handle.
std::optional<self_removal_handles> parse_self_removal_arguments(const wchar_t* text);

}  // namespace uninstall
