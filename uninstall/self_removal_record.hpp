// The one message from the uninstaller to its self-removal program: which
// process to outlive, the file that it runs from and how many folder levels
// above that file to remove. The uninstaller writes it into a file mapping
// that only the self-removal program inherits, which copies it out once;
// both builds share its layout.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace uninstall {

// Laid out for the 32-bit program that ships; the 64-bit build keeps the
// same bytes, so the two can stand in for each other in any pairing.
struct self_removal_record {
    // Units of `exe_path`, the terminator included.
    static constexpr std::size_t path_capacity = 260;

    // A handle to the uninstaller's process, inherited by the self-removal
    // program. Kernel handles stay within 32 bits so that 32- and 64-bit
    // processes can share them; the value is sign-extended when read back,
    // as the system's own handle conversions do.
    std::int32_t process;
    // The uninstaller's own file, always terminated within the field. The
    // self-removal program never opens it: it deletes the file that the
    // system names as the image of `process`.
    wchar_t exe_path[path_capacity];
    // Folder levels above the file to remove: 0 none, n > 0 up to n, -1
    // until the first folder that cannot be removed.
    std::int32_t dir_levels;

    HANDLE process_handle() const noexcept {
        return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(process));
    }
    void set_process_handle(HANDLE handle) noexcept {
        process = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(handle));
    }
};

static_assert(sizeof(wchar_t) == 2, "the record carries UTF-16 units");
static_assert(sizeof(self_removal_record) == 528, "the record's size is shared with the other program");
static_assert(offsetof(self_removal_record, process) == 0x000);
static_assert(offsetof(self_removal_record, exe_path) == 0x004);
static_assert(offsetof(self_removal_record, dir_levels) == 0x20C);

}  // namespace uninstall
