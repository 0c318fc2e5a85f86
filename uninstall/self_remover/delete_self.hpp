// The self-removal program's last act: its own file can only be deleted once
// it has ended, so it leaves that to the command processor.
#pragma once

namespace uninstall::self_remover {

// Starts the command processor (COMSPEC) hidden and suspended to delete this
// program's file, lets it go and ends the process with exit code 0. Answers
// false, and the process goes on at its normal priority, when the command
// processor cannot be started: its path or this program's path is unknown,
// or either is too long for its short form to fit MAX_PATH.
bool delete_self();

}  // namespace uninstall::self_remover
