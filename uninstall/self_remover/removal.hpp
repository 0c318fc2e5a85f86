// What the self-removal program does for the uninstaller once it holds the
// record: outlive it, delete its file, remove the folders it had to leave.
#pragma once

#include "uninstall/self_removal_record.hpp"

namespace uninstall::self_remover {

// Waits for the uninstaller's process to end (closing the inherited handle),
// then deletes its file, retrying while the system lets go of it. Giving up
// is silent: the folders are still tried.
void delete_uninstaller_file(const self_removal_record& record);

// Climbs from the uninstaller's file and removes the folders on the way up:
// none for 0, at most `dir_levels` for a positive count, and for a negative
// one every level until a folder cannot be removed. Only empty folders ever
// go. `record.exe_path` ends up naming the last folder reached.
void remove_folder_levels(self_removal_record& record);

}  // namespace uninstall::self_remover
