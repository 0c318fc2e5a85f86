// Whether a record is the uninstaller's own. Its mapping is found by a name
// in the session's namespace, where any program of the user may create an
// object, or a link that sends the name elsewhere; so a record that arrives
// is acted on only when it names the process that handed this program its
// handle.
#pragma once

#include "uninstall/self_removal_record.hpp"

namespace uninstall::self_remover {

// True when the record's process handle is one that this program inherited,
// names a process that is still running (the uninstaller waits for this
// program's signal), and that process runs from the very file that
// `exe_path` names, however that path spells it. A handle of 0 or a pseudo
// handle, a handle of another kind or without the rights to ask, another
// process, a file that cannot be opened: false.
bool is_genuine(const self_removal_record& record);

}  // namespace uninstall::self_remover
