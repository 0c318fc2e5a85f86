// The parts of a run that the administrator's command line decides: the
// box that lists the options, the run's log, and the exit code that a
// deployment tool reads from a quiet run.
#pragma once

#include "uninstall/options.hpp"
#include "uninstall/run_report.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <string>

namespace uninstall {

// The options and the exit codes, as "/?" shows them.
std::wstring usage_text();

// For "/?" or a command line that is not understood, the only answer the
// run gives: the box that lists the options (naming the argument that was
// not understood), or under "/quiet" nothing at all. The exit code to end
// with: 0 for "/?", invalid_parameter for a quiet run that was not
// understood, 0 for a run with a box, which keeps the exit code of a run
// with a user at the screen.
DWORD answer_without_uninstalling(const options& asked);

// The report of this run, with its log when one was asked for. ERROR_SUCCESS,
// or the system's error when the log cannot be created; a box has then told
// the user, unless the run is quiet, and nothing may be removed.
DWORD open_report(run_report& report, const options& asked);

// A quiet run's exit code: how the checks ended, whether the uninstall ran
// to its end, and whether every item that should have gone has gone.
DWORD quiet_exit_code(startup_result checked, bool finished, const run_report& report);

}  // namespace uninstall
