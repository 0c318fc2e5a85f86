#include "uninstall/self_remover/retry.hpp"

namespace uninstall::self_remover {
namespace {

wait_function current_wait = nullptr;

void wait(DWORD milliseconds) {
    if (current_wait)
        current_wait(milliseconds);
    else
        Sleep(milliseconds);
}

// Most failures can pass: the ended uninstaller's image still being unmapped
// (access denied), a folder whose last entries are pending deletion by their
// holders (not empty). These cannot: they answer the same on every try, and
// waiting would only hold up the rest of the work.
bool hopeless(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:  // already gone
    case ERROR_PATH_NOT_FOUND:  // a folder on the way is gone
    case ERROR_INVALID_NAME:    // nothing by that name can exist
    case ERROR_INVALID_HANDLE:  // no file to mark
        return true;
    default:
        return false;
    }
}

template <class Attempt>
bool retry(int attempts, Attempt attempt) {
    for (int tried = 1;; ++tried) {
        if (attempt())
            return true;
        if (tried == attempts || hopeless(GetLastError()))
            return false;
        wait(retry_interval_ms);
    }
}

// A read-only file refuses deletion; its attributes no longer matter. Times
// of 0 leave the file's times as they are.
void clear_read_only(HANDLE file) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY))
        return;
    FILE_BASIC_INFO cleared{};
    cleared.FileAttributes = basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (cleared.FileAttributes == 0)
        cleared.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &cleared, sizeof cleared);
}

}  // namespace

bool delete_file_with_retry(HANDLE file) {
    clear_read_only(file);
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return retry(file_delete_attempts, [&] {
        return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
    });
}

bool remove_folder_with_retry(const wchar_t* path) {
    return retry(folder_remove_attempts, [path] { return RemoveDirectoryW(path) != FALSE; });
}

void set_wait_for_testing(wait_function wait) {
    current_wait = wait;
}

}  // namespace uninstall::self_remover
