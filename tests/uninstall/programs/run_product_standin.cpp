// Stands in for the product's executable in the uninstall-run tests. The
// uninstaller fixes its command line, so it takes its orders from the
// environment it inherits:
//   HM_STANDIN_RECORD     file to record what it found into: "command_line",
//                         "startup_flags", "show_window", "mutex_taken",
//                         "watched_existed"
//   HM_STANDIN_WATCH      a path whose existence it records
//   HM_STANDIN_EXIT_CODE  its exit code (decimal, may be negative; 0 if unset)
//   HM_STANDIN_HOLD_MUTEX "1": it ends still holding the application mutex
//   HM_STANDIN_STARTED    an event it sets once it has recorded what it found
//   HM_STANDIN_HOLD       an event it waits for before it ends (a minute at
//                         most), so that a test sees the uninstaller mid-run
// It takes the application mutex the way the product does, by its name.

#include "hm/app/names.hpp"
#include "hm/global_names.hpp"
#include "support/record.hpp"
#include "uninstall/scoped_handle.hpp"

#include <windows.h>

#include <iterator>
#include <string>

namespace {

// A test that dies while the stand-in holds leaves no program behind for long.
constexpr DWORD hold_limit_ms = 60 * 1000;

std::wstring environment(const wchar_t* name) {
    wchar_t value[4096] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
    return length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

}  // namespace

int wmain() {
    const std::wstring record_path = environment(L"HM_STANDIN_RECORD");
    if (record_path.empty())
        return 2;
    const std::wstring watched = environment(L"HM_STANDIN_WATCH");
    const std::wstring exit_code = environment(L"HM_STANDIN_EXIT_CODE");
    const bool hold_mutex = environment(L"HM_STANDIN_HOLD_MUTEX") == L"1";
    const std::wstring started = environment(L"HM_STANDIN_STARTED");
    const std::wstring hold = environment(L"HM_STANDIN_HOLD");

    const uninstall::scoped_handle mutex(
        hm::create_global_mutex(FALSE, hm::app::application_mutex_name(L"Brelvane7").c_str()));
    const DWORD wait = mutex ? WaitForSingleObject(mutex.handle(), 0) : WAIT_FAILED;
    const bool mutex_taken = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    const bool watched_existed = !watched.empty() && GetFileAttributesW(watched.c_str()) != INVALID_FILE_ATTRIBUTES;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);

    hm_test::write_record(record_path, {{"command_line", hm_test::utf8(GetCommandLineW())},
                                        {"startup_flags", std::to_string(startup.dwFlags)},
                                        {"show_window", std::to_string(startup.wShowWindow)},
                                        {"mutex_taken", std::to_string(mutex_taken)},
                                        {"watched_existed", std::to_string(watched_existed)}});

    // Closing the handle of a mutex that is still owned leaves it abandoned
    // once the process ends, as a crashed product would.
    if (mutex_taken && !hold_mutex)
        ReleaseMutex(mutex.handle());

    if (!started.empty()) {
        const uninstall::scoped_handle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, started.c_str()));
        if (!event || !SetEvent(event.handle()))
            return 3;
    }
    if (!hold.empty()) {
        const uninstall::scoped_handle event(OpenEventW(SYNCHRONIZE, FALSE, hold.c_str()));
        if (!event || WaitForSingleObject(event.handle(), hold_limit_ms) != WAIT_OBJECT_0)
            return 3;
    }
    return exit_code.empty() ? 0 : std::stoi(exit_code);
}
