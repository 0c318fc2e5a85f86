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
// (access denied), a handle opened without delete sharing (sharing
// violation), a folder whose last entries are pending deletion by their
// holders (not empty). These cannot: they answer the same on every try, and
// waiting would only hold up the rest of the work.
bool hopeless(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:  // already gone
    case ERROR_PATH_NOT_FOUND:  // a folder on the way is gone
    case ERROR_INVALID_NAME:    // nothing by that name can exist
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

}  // namespace

bool delete_file_with_retry(const wchar_t* path) {
    // A read-only file refuses deletion; its attributes no longer matter.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return retry(file_delete_attempts, [path] { return DeleteFileW(path) != FALSE; });
}

bool remove_folder_with_retry(const wchar_t* path) {
    return retry(folder_remove_attempts, [path] { return RemoveDirectoryW(path) != FALSE; });
}

void set_wait_for_testing(wait_function wait) {
    current_wait = wait;
}

}  // namespace uninstall::self_remover
