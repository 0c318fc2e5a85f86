// The uninstaller's entry point: the application icon for every window, the
// start-up checks, the main dialog (or, under "/quiet", the run without
// it), and the self-removal after a finished uninstall. The process and the
// application were initialised before it runs.

#include "hm/lang/settings.hpp"
#include "hm/ui/hooks.hpp"
#include "resources/resource_ids.hpp"
#include "uninstall/app_icon_provider.hpp"
#include "uninstall/exit_code.hpp"
#include "uninstall/main_dialog.hpp"
#include "uninstall/options.hpp"
#include "uninstall/unattended.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <exception>
#include <system_error>

namespace {

// Under "/quiet" no box may show from the first instruction on, and the
// first instructions are the library's start-up before the entry point,
// whose failure box asks the silent slot. So the slot is filled ahead of
// every initialiser of the default priority, the start-up's included.
struct quiet_slot {
    quiet_slot() {
        hm::ui::hooks::instance().is_silent = [] { return uninstall::command_line_options().quiet; };
    }
};
__attribute__((init_priority(101))) const quiet_slot fill_quiet_slot;

// The start-up checks passed: the main dialog asks the user, or a quiet
// run goes ahead as confirmed. True once the uninstall has run.
bool uninstall_as_asked(uninstall::uninstaller& the_uninstaller, const uninstall::options& asked) {
    if (asked.quiet)
        return the_uninstaller.run(asked.keep_private);
    // Asked for only now: the checks chose the language, and with it the
    // module whose templates they may have mirrored.
    const INT_PTR result = DialogBoxParamW(hm::lang::resource_module(), MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr,
                                           uninstall::main_dialog_proc, reinterpret_cast<LPARAM>(&asked));
    if (result == uninstall::uninstalled)
        return true;
    the_uninstaller.report.stopped(result == uninstall::cancelled
                                       ? L"cancelled by the user"
                                       : L"the main dialog ended before the uninstall had finished");
    return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const uninstall::options& asked = uninstall::command_line_options();
    if (asked.help || !asked.not_understood.empty())
        return static_cast<int>(uninstall::answer_without_uninstalling(asked));

    // The resource's own size and colours; without the icon the windows
    // simply keep the system's.
    const HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 0, 0, 0));
    hm::ui::set_icon_provider(uninstall::app_icon_provider(icon));

    DWORD exit_code = uninstall::exit_code::failure;
    uninstall::run_report* report = nullptr;
    try {
        uninstall::uninstaller& the_uninstaller = uninstall::uninstaller::instance();
        report = &the_uninstaller.report;
        exit_code = uninstall::open_report(the_uninstaller.report, asked);
        if (exit_code == ERROR_SUCCESS) {
            the_uninstaller.report.started(asked);
            const uninstall::startup_result checked = the_uninstaller.startup_checks(asked);
            const bool finished =
                checked == uninstall::startup_result::passed && uninstall_as_asked(the_uninstaller, asked);
            if (finished)
                the_uninstaller.report.self_removal(the_uninstaller.remove_self());
            exit_code = uninstall::quiet_exit_code(checked, finished, the_uninstaller.report);
        }
    } catch (const std::exception& e) {
        // The process ends normally all the same, so that the mutex and the
        // instance count are given back at exit rather than abandoned.
        exit_code = uninstall::exit_code::failure;
        if (report)
            report->stopped(e);
    }

    // A run with a user at the screen ends with 0, whatever happened, as it
    // always has.
    if (!asked.quiet)
        exit_code = uninstall::exit_code::success;
    if (report)
        report->finished(exit_code);
    hm::ui::set_icon_provider(nullptr);
    if (icon)
        DestroyIcon(icon);
    return static_cast<int>(exit_code);
}
