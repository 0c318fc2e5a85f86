#include "uninstall/self_remover/delete_self.hpp"

#include <windows.h>
#include <shlwapi.h>

#include <cstddef>
#include <cwchar>
#include <iterator>
#include <string>

namespace uninstall::self_remover {
namespace {

constexpr DWORD path_capacity = MAX_PATH;

const wchar_t* command_processor_for_testing = nullptr;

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

// The system folder, where no standard user may write; 0 when it does not fit.
DWORD system_folder(wchar_t* buffer, DWORD size) {
    const UINT length = GetSystemDirectoryW(buffer, size);
    return length < size ? length : 0;
}

// cmd.exe of the system folder, never COMSPEC nor a search: the user's
// environment is the user's to change, and this process runs elevated.
DWORD command_processor(wchar_t* buffer, DWORD size) {
    if (command_processor_for_testing) {
        const std::size_t length = std::wcslen(command_processor_for_testing);
        if (length >= size)
            return 0;
        std::wcscpy(buffer, command_processor_for_testing);
        return static_cast<DWORD>(length);
    }
    static const wchar_t file_name[] = L"\\cmd.exe";
    const DWORD folder_length = system_folder(buffer, size);
    if (folder_length == 0 || folder_length + std::size(file_name) > size)
        return 0;
    std::wcscat(buffer, file_name);
    return folder_length + static_cast<DWORD>(std::size(file_name)) - 1;
}

DWORD own_path(wchar_t* buffer, DWORD size) {
    return GetModuleFileNameW(nullptr, buffer, size);
}

}  // namespace

bool delete_self() {
    wchar_t program[path_capacity];
    wchar_t processor[path_capacity];
    wchar_t current_directory[path_capacity];
    if (!short_path(program, own_path) || !short_path(processor, command_processor) ||
        system_folder(current_directory, path_capacity) == 0)
        return false;
    // The private folder that the uninstaller made for this program: the
    // file's own parent, so that nothing outside can name another folder.
    wchar_t folder[path_capacity];
    std::wcscpy(folder, program);
    PathRemoveFileSpecW(folder);

    // Each path stands between quotation marks, so a blank in any cannot
    // split it; the short forms keep the line well inside its limits. /d
    // keeps out the AutoRun command that the user may have registered for
    // every command processor. The folder goes after the file, when empty.
    std::wstring command_line = std::wstring(L"\"") + processor + L"\" /d /c del \"" + program + L"\" > nul & rd \"" +
                                folder + L"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started{};

    // The file can go only once this process has ended, and no kernel object
    // can say when that is. So the command processor is made as slow to start
    // as the system allows (suspended, idle class, no priority boosts) while
    // this process, at the highest priority, lets it go and ends at once. Its
    // current directory is the system folder: it runs elevated, and looks
    // there for what it runs and loads by a bare name; and a folder that it
    // held could not be removed.
    const HANDLE self = GetCurrentProcess();
    const HANDLE thread = GetCurrentThread();
    SetPriorityClass(self, REALTIME_PRIORITY_CLASS);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | DETACHED_PROCESS | IDLE_PRIORITY_CLASS, nullptr, current_directory,
                        &startup, &started)) {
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

void delete_self_at_restart() {
    wchar_t path[path_capacity];
    const DWORD length = GetModuleFileNameW(nullptr, path, path_capacity);
    if (length == 0 || length >= path_capacity)
        return;
    // The file first: a folder is removed at the restart only when empty.
    MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (PathRemoveFileSpecW(path))
        MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void set_command_processor_for_testing(const wchar_t* path) {
    command_processor_for_testing = path;
}

}  // namespace uninstall::self_remover
