#include "uninstall/self_remover/delete_self.hpp"

#include <windows.h>

#include <cstddef>
#include <string>

namespace uninstall::self_remover {
namespace {

constexpr DWORD path_capacity = MAX_PATH;

// The short form of a path delivered into `buffer` by `deliver`, in place;
// false when either step delivers nothing or does not fit.
template <class Deliver>
bool short_path(wchar_t (&buffer)[path_capacity], Deliver deliver) {
    const DWORD length = deliver(buffer, path_capacity);
    if (length == 0 || length >= path_capacity)
        return false;
    const DWORD short_length = GetShortPathNameW(buffer, buffer, path_capacity);
    return short_length != 0 && short_length < path_capacity;
}

}  // namespace

bool delete_self() {
    wchar_t own_path[path_capacity];
    wchar_t command_processor[path_capacity];
    if (!short_path(own_path, [](wchar_t* buffer, DWORD size) { return GetModuleFileNameW(nullptr, buffer, size); }))
        return false;
    if (!short_path(command_processor, [](wchar_t* buffer, DWORD size) {
            return GetEnvironmentVariableW(L"COMSPEC", buffer, size);
        }))
        return false;

    // Each path stands between quotation marks, so a blank in either cannot
    // split it; the short forms keep the line well inside its limits.
    std::wstring command_line = std::wstring(L"\"") + command_processor + L"\" /c del \"" + own_path + L"\" > nul";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};

    // The file can go only once this process has ended, and no kernel object
    // can say when that is. So the command processor is made as slow to start
    // as the system allows (suspended, idle class, no priority boosts) while
    // this process, at the highest priority, lets it go and ends at once.
    const HANDLE self = GetCurrentProcess();
    const HANDLE thread = GetCurrentThread();
    SetPriorityClass(self, REALTIME_PRIORITY_CLASS);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | DETACHED_PROCESS | IDLE_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &started)) {
        SetPriorityClass(self, NORMAL_PRIORITY_CLASS);
        SetThreadPriority(thread, THREAD_PRIORITY_NORMAL);
        return false;
    }
    SetProcessPriorityBoost(started.hProcess, TRUE);
    SetThreadPriorityBoost(started.hThread, TRUE);
    CloseHandle(started.hProcess);
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    ExitProcess(0);
}

}  // namespace uninstall::self_remover
