// A program of the application: linked with the start-up, which has run
// before wmain.
//
//   app_start_host check <expected application id> <expected application title>
//   app_start_host hold <ready event> <finish event>
//   app_start_host load <library>
//   app_start_host load_early <library>
//
// "check" looks at what the start-up left, and at the title that message
// boxes take from the version block, answering 0 when all is as it should
// be and a code from 2 to 8 for the first thing that is not (see below). "hold" signals <ready event> and waits for <finish event>, so
// that a test can look at the instance count while the program runs. "load"
// looks the library up by its bare name, as the start-up left the search,
// and answers a hm_test::library_search_result; "load_early" answers what
// a global of the support library found when its constructor looked the
// library up, before this program's own initialisers and the start-up's.
// 1 is a wrong command line or a failure of the program itself; -11 is
// the start-up's own failure.

#include "hm/app/initialize.hpp"
#include "hm/app/names.hpp"
#include "hm/application_id.hpp"
#include "hm/ui/hooks.hpp"
#include "support/early_library_search.hpp"
#include "support/handle.hpp"
#include "support/helper_program.hpp"
#include "support/library_search.hpp"

#include <windows.h>
#include <comdef.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr DWORD finish_timeout_ms = 2 * 60 * 1000;

enum check_failure {
    wrong_application_id = 2,
    error_mode_missing = 3,
    numbers_not_neutral = 4,
    counted_again = 5,
    com_error_not_translated = 6,
    wrong_application_title = 7,
    text_locale_not_the_users = 8,
};

// The run-time library's text categories all name the user's locale, which
// is never plain "C" once set (msvcrt names it "Language_Country.codepage").
bool text_follows_the_user() {
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    if (ctype == "C")
        return false;
    for (const int category : {LC_COLLATE, LC_MONETARY, LC_TIME}) {
        if (std::setlocale(category, nullptr) != ctype)
            return false;
    }
    return true;
}

bool com_errors_arrive_as_system_errors() {
    try {
        _com_issue_error(E_ACCESSDENIED);
    } catch (const std::system_error& error) {
        return error.code() == std::error_code(static_cast<int>(E_ACCESSDENIED), std::system_category());
    } catch (...) {
    }
    return false;
}

int check(const std::wstring& expected_id, const std::wstring& expected_title) {
    if (hm::application_id() != expected_id) {
        std::fwprintf(stderr, L"application id: %ls\n", hm::application_id().c_str());
        return wrong_application_id;
    }
    const UINT wanted_mode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    if ((GetErrorMode() & wanted_mode) != wanted_mode)
        return error_mode_missing;
    if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0)
        return numbers_not_neutral;
    if (!text_follows_the_user())
        return text_locale_not_the_users;
    if (!hm::app::ensure_process_initialized() || !hm::app::ensure_application_initialized() ||
        hm::app::instance_semaphore().current_count() != 1)
        return counted_again;
    if (!com_errors_arrive_as_system_errors())
        return com_error_not_translated;
    if (hm::ui::application_title() != expected_title) {
        std::fwprintf(stderr, L"application title: %ls\n", hm::ui::application_title().c_str());
        return wrong_application_title;
    }
    return 0;
}

int hold(const std::wstring& ready_name, const std::wstring& finish_name) {
    const hm_test::unique_handle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_name.c_str()));
    const hm_test::unique_handle finish(OpenEventW(SYNCHRONIZE, FALSE, finish_name.c_str()));
    if (!ready || !finish)
        return 1;
    SetEvent(ready.get());
    return WaitForSingleObject(finish.get(), finish_timeout_ms) == WAIT_OBJECT_0 ? 0 : 1;
}

}  // namespace

int wmain() {
    const std::vector<std::wstring> args = hm_test::program_arguments();
    if (args.size() == 3 && args[0] == L"check")
        return check(args[1], args[2]);
    if (args.size() == 3 && args[0] == L"hold")
        return hold(args[1], args[2]);
    if (args.size() == 2 && args[0] == L"load")
        return hm_test::search_library(args[1]);
    if (args.size() == 2 && args[0] == L"load_early") {
        if (const auto found = hm_test::early_library_search())
            return *found;
    }
    return 1;
}
