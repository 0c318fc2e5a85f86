// The record check. The record's mapping is found by a name in the session's
// namespace, where any program of the user may create an object, and its
// path may lead through a folder that such a program can redirect once the
// path has been checked. So a record counts only when it checks out, and the
// work is then done on what was checked: the file as opened for the check,
// and the folders above the file that the process runs from.
#pragma once

#include "uninstall/scoped_handle.hpp"
#include "uninstall/self_removal_record.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace uninstall::self_remover {

// What a record that checks out leads to.
struct checked_record {
    // The inherited handle of the running process.
    scoped_handle process;
    // The file that `exe_path` named at the check, held with the right to
    // delete it, whatever that path comes to name later.
    file_handle file;
    // Where the system says the process runs from: the same file, by a name
    // that came from the system rather than from the record.
    std::wstring image_path;
    std::int32_t dir_levels;
};

// Checks that `record.process` is an inherited handle of a live process that
// runs from the file that `record.exe_path` names, however that path spells
// it. The file is opened once, for deletion, with every sharing allowed and
// a link in its last element not followed. Nothing when a check fails or
// that file cannot be opened so.
std::optional<checked_record> check_record(const self_removal_record& record);

// Tests compare files by the 64-bit index, as on systems before Windows 8,
// which have no 128-bit file id. The program that ships never calls this.
void use_file_index_for_testing(bool use);

}  // namespace uninstall::self_remover
