// The self-removal program's last act: its own file and the private folder
// that holds it can only go once it has ended, so it leaves them to the
// command processor, or else to the next restart of the system.
#pragma once

namespace uninstall::self_remover {

// Starts the system's command processor (cmd.exe in the system folder, which
// is also its current folder) hidden and suspended to delete this program's
// file and then remove the folder that holds it, lets it go and ends the
// process with exit code 0. Answers
// false, and the process goes on at its normal priority, when the command
// processor cannot be started: it is missing, or a path is too long for its
// short form to fit MAX_PATH.
bool delete_self();

// Marks this program's file and then its folder for deletion at the next
// restart of the system, for when the command processor cannot do it.
// Failures are ignored: the two then stay where they are.
void delete_self_at_restart();

// Tests point delete_self at another command processor, one that cannot be
// started or one that records how it was started; null puts the system's
// back. The program that ships never calls this.
void set_command_processor_for_testing(const wchar_t* path);

}  // namespace uninstall::self_remover
