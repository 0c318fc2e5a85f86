// Deleting a file and removing a folder that another process may still hold
// for a moment, by trying again at a steady pace for a bounded time.
#pragma once

#include <windows.h>

namespace uninstall::self_remover {

constexpr DWORD retry_interval_ms = 100;

// The uninstaller's file: its process has ended, but the system may still be
// unmapping its image and closing its handles.
constexpr DWORD file_retry_period_ms = 10 * 1000;
constexpr int file_delete_attempts = file_retry_period_ms / retry_interval_ms + 1;

// A folder: its contents may still be on their way out.
constexpr DWORD folder_retry_period_ms = 900;
constexpr int folder_remove_attempts = folder_retry_period_ms / retry_interval_ms + 1;

static_assert(file_delete_attempts == 101 && folder_remove_attempts == 10);

// Does what we wish DeleteFileW did, through a handle opened with DELETE,
// FILE_READ_ATTRIBUTES and FILE_WRITE_ATTRIBUTES, so that no name is looked
// up again: the file is marked for deletion even when it is read-only or
// still mapped for a short while, and goes once its last handle closes.
// Blocks for up to file_retry_period_ms; true once the file is marked.
bool delete_file_with_retry(HANDLE file);

// RemoveDirectoryW, patient with a folder that empties late. Blocks for up to
// folder_retry_period_ms; true once the folder is removed.
bool remove_folder_with_retry(const wchar_t* path);

// Every pause between two tries goes through one hook, so that tests count
// the tries without sleeping. Null puts Sleep back.
using wait_function = void (*)(DWORD milliseconds);
void set_wait_for_testing(wait_function wait);

}  // namespace uninstall::self_remover
