// The self-removal program's whole work, from taking the uninstaller's record
// to its own end; the entry point runs it after the start-up check.
#pragma once

namespace uninstall::self_remover {

// Takes the handles that `arguments` (the command line after the program's
// own path) names, and through them the record; lets the uninstaller go and,
// when the record checks out, outlives the process that it names and
// deletes its file and folders; then has this program's own file and folder
// deleted. Returns (the exit code 0) only when the command processor could
// not be started, after marking the two for deletion at the next restart.
int run(const wchar_t* arguments);

}  // namespace uninstall::self_remover
