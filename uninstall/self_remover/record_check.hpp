// The record check. The record reaches this program through a mapping that
// only it inherits, yet nothing in it is taken on trust: its process handle
// counts only when it is an inherited handle of a live process, and the file
// to delete is the one that the system names as that process's image, never
// the path that the record carries. The work is then done on what was
// checked: the file as opened for the check, and the folders above it.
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
    // The file that the process runs from, held with the right to delete it,
    // whatever its path comes to name later.
    file_handle file;
    // That file's path, as the system names it.
    std::wstring image_path;
    std::int32_t dir_levels;
};

// Checks that `record.process` is an inherited handle of a live process
// whose image the system names, and opens that image once, for deletion,
// with every sharing allowed and a link in its last element not followed.
// Nothing when a check fails or the image cannot be opened so. The record's
// path is never opened: whoever could write it could point it at a pipe or a
// share and have this elevated program connect there.
std::optional<checked_record> check_record(const self_removal_record& record);

}  // namespace uninstall::self_remover
