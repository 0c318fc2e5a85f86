// The self-removal program's side of the meeting with the uninstaller: take
// the record that the uninstaller published, then let the uninstaller go.
#pragma once

#include "uninstall/self_removal_record.hpp"

namespace uninstall::self_remover {

// The name of the event that the uninstaller waits on.
extern const wchar_t release_event_name[];

// Copies the record from the file mapping named `mapping_name` into `record`
// and answers true; false, with `record` untouched, when there is no such
// mapping or no view of it. The copy's path is terminated whatever the
// sender wrote, so that nothing later reads past the field.
bool take_record(const wchar_t* mapping_name, self_removal_record& record);

// Sets the uninstaller's event, when there is one, so that it can end.
void release_uninstaller();

}  // namespace uninstall::self_remover
