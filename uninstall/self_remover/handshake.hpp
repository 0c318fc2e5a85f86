// The self-removal program's side of the meeting with the uninstaller: take
// the handles that the uninstaller handed down, take the record from one,
// then let the uninstaller go through the other.
#pragma once

#include "uninstall/scoped_handle.hpp"
#include "uninstall/self_removal_record.hpp"

#include <optional>

namespace uninstall::self_remover {

// The two handles that the command line names, each inherited and of its
// kind: a file mapping that holds at least a whole record, and an event.
struct handed_handles {
    scoped_handle mapping;
    scoped_handle event;
};

// The handles named by `arguments`, the text after the program's own path,
// once both check out; nothing when the text is not in the uninstaller's
// form, or a value is not an inherited handle of its kind. Only handles that
// check out are ever closed: a value that does not may be a handle that this
// program opened itself.
std::optional<handed_handles> take_handles(const wchar_t* arguments);

// Copies the record from the mapping into `record` and answers true; false,
// with `record` untouched, when no view of it can be mapped. The copy's path
// is terminated whatever the sender wrote, so that nothing later reads past
// the field.
bool take_record(HANDLE mapping, self_removal_record& record);

// Sets the uninstaller's event, so that it can end.
void release_uninstaller(HANDLE event);

}  // namespace uninstall::self_remover
