// What the self-removal program does for the uninstaller once its record has
// checked out: outlive it, delete its file, remove the folders it had to
// leave.
#pragma once

#include "uninstall/self_remover/record_check.hpp"

#include <cstdint>
#include <string>

namespace uninstall::self_remover {

// Waits for the uninstaller's process to end and closes its handle, then
// deletes the file held since the check, through that handle, retrying while
// the system lets go of it. Giving up is silent: the folders are still
// tried.
void delete_uninstaller_file(checked_record& uninstaller);

// Climbs from the file `file_path`, a full path, and removes the folders on
// the way up: none for 0, at most `dir_levels` for a positive count, and for
// a negative one every level until a folder cannot be removed. Only empty
// folders ever go. Answers the last path reached: the file's own for 0, else
// the last folder tried.
std::wstring remove_folder_levels(const std::wstring& file_path, std::int32_t dir_levels);

}  // namespace uninstall::self_remover
