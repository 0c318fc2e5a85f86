// Runs the start-up checks in a process of its own, as the entry point does,
// and records the outcome into the file named by its first argument:
// "answer", "mutex_owned", "language", "log_path" and "log_entries". With
// "unshowable_boxes" as its second argument every box gets an owner window
// that does not exist, so that the system cannot show it.

#include "hm/application_id.hpp"
#include "hm/lang/settings.hpp"
#include "hm/ui/hooks.hpp"
#include "support/helper_program.hpp"
#include "support/record.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <string>
#include <utility>

int wmain() {
    const auto arguments = hm_test::program_arguments();
    if (arguments.empty() || arguments.size() > 2)
        return 2;
    if (arguments.size() == 2) {
        if (arguments[1] != L"unshowable_boxes")
            return 2;
        hm::ui::hooks::instance().owner_window = [] {
            // A window handle that names no window.
            return std::pair<HWND, HWND>(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0001)), nullptr);
        };
    }

    // What the start-up before the entry point fixes in the uninstaller.
    hm::application_id() = L"Brelvane7";
    uninstall::uninstaller& u = uninstall::uninstaller::instance();
    const bool answer = u.startup_checks();

    int entries = 0;
    for (const auto* e = u.log.first; e; e = e->next)
        ++entries;
    hm_test::write_record(arguments[0], {{"answer", std::to_string(answer)},
                                         {"mutex_owned", std::to_string(u.mutex.owned())},
                                         {"language", std::to_string(hm::lang::settings::instance().index)},
                                         {"log_path", hm_test::utf8(u.log_path)},
                                         {"log_entries", std::to_string(entries)}});
    return 0;
}
