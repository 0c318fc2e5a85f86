#include "uninstall/delete_file_name.hpp"
#include "uninstall/install_log_path.hpp"
#include "uninstall/scoped_handle.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <shlobj.h>

#include <string>

namespace uninstall {
namespace {

// Keeping private parameters asks the product to take back only its file
// types; otherwise it unregisters itself altogether.
const wchar_t unregister_file_types_option[] = L" /UnregFileType /Background";
const wchar_t unregister_option[] = L" /unregister /Background";

// The product's way of saying that it changed file associations. Exit codes
// are unsigned, so -10 arrives as 0xFFFFFFF6.
constexpr DWORD associations_changed_exit_code = static_cast<DWORD>(-10);

// The shell may take a while to rebuild its associations; the wait cursor
// says so, and the notification goes out even when it cannot be shown.
void notify_associations_changed() {
    const HCURSOR wait_cursor = LoadCursorW(nullptr, IDC_WAIT);
    const HCURSOR previous_cursor = wait_cursor ? SetCursor(wait_cursor) : nullptr;
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSH, nullptr, nullptr);
    if (wait_cursor)
        SetCursor(previous_cursor);
}

}  // namespace

bool uninstaller::run(bool keep_private) {
    unregister_product(product_exe_path(), keep_private);
    if (!log_path.empty()) {
        // The removal works from the log held in memory. The file goes
        // first: it lies in one of the logged folders, which can only be
        // removed once empty. A read-only log is deleted all the same.
        delete_file_name(log_path);
        log.remove_items(&dir_levels, keep_private, &report);
    }
    return true;
}

void uninstaller::unregister_product(const boost::filesystem::path& exe, bool keep_private) {
    if (exe.empty()) {
        report.not_unregistered(exe, ERROR_SUCCESS);
        return;
    }

    std::wstring command_line =
        L"\"" + exe.wstring() + L"\"" + (keep_private ? unregister_file_types_option : unregister_option);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION started{};

    mutex.unlock();
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, HIGH_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &started)) {
        const DWORD error = GetLastError();
        mutex.try_lock();
        report.not_unregistered(exe, error);
        return;
    }
    const scoped_handle process(started.hProcess);
    const scoped_handle thread(started.hThread);

    WaitForSingleObject(process.handle(), INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.handle(), &exit_code);
    // Another program may have taken the mutex in the meantime; the
    // uninstaller then goes on without it.
    mutex.try_lock();
    report.unregistered(exe, exit_code);
    if (exit_code == associations_changed_exit_code)
        notify_associations_changed();
}

}  // namespace uninstall
