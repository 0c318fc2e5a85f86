/*
 * Settles the parts of a run that the command line decides. It shows the usage box for "/?" or an
 * argument not understood, opens the run's log, and picks the exit code of a quiet run. A nonzero
 * answer from open_report means nothing may be removed. quiet_exit_code combines how
 * startup_checks ended with whether the run finished and whether any item failed.
 */
#include "uninstall/unattended.hpp"

#include "hm/error.hpp"
#include "hm/ui/message_box.hpp"
#include "uninstall/exit_code.hpp"

#include <system_error>

namespace uninstall {

// Administrators read it, in English, as they read the other tools they
// script: it is not in the string table of the dialog's languages.
std::wstring usage_text() {
    // The codes listed here are the ones the functions below return through exit_code, so changing
    // a returned code means changing its line here too.
    return L"uninstall.exe [/quiet] [/keep-private] [/log FILE]\n"
           L"\n"
           L"/quiet, /S\tNo window and no box: the removal counts as confirmed.\n"
           L"/keep-private\tKeep the private parameters.\n"
           L"/log FILE\tWrite a UTF-8 log of the run to FILE (also /log=FILE).\n"
           L"/?, /help\tShow this box and do nothing else.\n"
           L"\n"
           L"Exit codes of a quiet run:\n"
           L"0\tUninstalled.\n"
           L"87\tThe command line is not understood.\n"
           L"740\tNot run as an administrator.\n"
           L"1603\tThe product is running, the install log cannot be read, the run failed, "
           L"or an item could not be removed: the log says which.\n"
           L"1618\tAnother copy of the uninstaller is running.\n"
           L"Any other\tThe log file cannot be created: the system's error code.";
}

DWORD answer_without_uninstalling(const options& asked) {
    // An empty not_understood is the "/?" case: the box is only help, so even a quiet run ends
    // with success and shows nothing.
    if (asked.not_understood.empty()) {
        if (!asked.quiet)
            hm::ui::message_box(usage_text().c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
        return exit_code::success;
    }
    // Quiet and not understood: no box, only the code 87 for the deployment tool.
    if (asked.quiet)
        return exit_code::invalid_parameter;
    const std::wstring text = L"Not understood: " + asked.not_understood + L"\n\n" + usage_text();
    hm::ui::message_box(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return exit_code::success;
}

DWORD open_report(run_report& report, const options& asked) {
    // No log asked for: the caller's report stays as it was and the run goes on.
    if (asked.log_file.empty())
        return ERROR_SUCCESS;
    try {
        report = run_report(run_log(asked.log_file));
        return ERROR_SUCCESS;
    } catch (const std::system_error& e) {
        // Never 0, which would let the run go on without its log.
        const DWORD error = e.code().value() ? static_cast<DWORD>(e.code().value()) : ERROR_CANT_ACCESS_FILE;
        // A silent box when quiet: its text goes to the debugger output.
        const std::wstring text = L"The log \"" + asked.log_file.wstring() +
                                  L"\" cannot be written; nothing was removed.\n\n" +
                                  hm::system_error_text(error, 0);
        // A box that cannot be shown must not hide the error: its exception is dropped and the
        // code still returned.
        try {
            hm::ui::message_box(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        } catch (const std::system_error&) {
        }
        return error;
    }
}

DWORD quiet_exit_code(startup_result checked, bool finished, const run_report& report) {
    switch (checked) {
    case startup_result::passed:
        // Both must hold: a finished run with one failed item still gives failure.
        return finished && report.items_failed() == 0 ? exit_code::success : exit_code::failure;
    case startup_result::busy:
        return exit_code::already_running;
    case startup_result::not_administrator:
        return exit_code::elevation_required;
    case startup_result::product_running:
    case startup_result::log_unreadable:
        return exit_code::failure;
    }
    // Reached only by a value outside the listed enumerators.
    return exit_code::failure;
}

}  // namespace uninstall
