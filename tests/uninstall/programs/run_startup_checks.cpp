// Runs the start-up checks in a process of its own, as the entry point does,
// and records the outcome into the file named by its first argument:
// "answer", "mutex_owned", "language", "log_path", "log_entries" and
// "uninstaller_name" (the uninstaller's name in the language chosen). Options
// after it:
//   unshowable_boxes  every box gets an owner window that does not exist, so
//                     that the system cannot show it
//   user=<LANGID>     the checks see a user whose default language is this
//                     one (hexadecimal)

#include "hm/application_id.hpp"
#include "hm/lang/settings.hpp"
#include "hm/lang/user_locale.hpp"
#include "hm/ui/hooks.hpp"
#include "support/helper_program.hpp"
#include "support/record.hpp"
#include "uninstall/texts.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

namespace {

hm::lang::user_locale played_user{};

hm::lang::user_locale played_user_locale() {
    return played_user;
}

bool take_option(const std::wstring& option) {
    if (option == L"unshowable_boxes") {
        hm::ui::hooks::instance().owner_window = [] {
            // A window handle that names no window.
            return std::pair<HWND, HWND>(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0001)), nullptr);
        };
        return true;
    }
    const std::wstring user = L"user=";
    if (option.compare(0, user.size(), user) == 0) {
        const auto langid = static_cast<LANGID>(std::wcstoul(option.c_str() + user.size(), nullptr, 16));
        played_user = {langid, MAKELCID(langid, SORT_DEFAULT)};
        hm::lang::set_user_locale_source_for_testing(played_user_locale);
        return true;
    }
    return false;
}

}  // namespace

int wmain() {
    const auto arguments = hm_test::program_arguments();
    if (arguments.empty())
        return 2;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (!take_option(arguments[i]))
            return 2;

    // What the start-up before the entry point fixes in the uninstaller.
    hm::application_id() = L"Brelvane7";
    uninstall::uninstaller& u = uninstall::uninstaller::instance();
    const bool answer = u.startup_checks() == uninstall::startup_result::passed;

    int entries = 0;
    for (const auto* e = u.log.first; e; e = e->next)
        ++entries;
    const std::wstring uninstaller_name = uninstall::localized_string(uninstall::text::uninstaller_name);
    hm_test::write_record(arguments[0], {{"answer", std::to_string(answer)},
                                         {"mutex_owned", std::to_string(u.mutex.owned())},
                                         {"language", std::to_string(hm::lang::settings::instance().index)},
                                         {"log_path", hm_test::utf8(u.log_path)},
                                         {"log_entries", std::to_string(entries)},
                                         {"uninstaller_name", hm_test::utf8(uninstaller_name)}});
    return 0;
}
