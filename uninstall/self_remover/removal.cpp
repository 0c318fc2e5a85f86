#include "uninstall/self_remover/removal.hpp"

#include "uninstall/self_remover/retry.hpp"

#include <shlwapi.h>

namespace uninstall::self_remover {

void delete_uninstaller_file(const self_removal_record& record) {
    const HANDLE process = record.process_handle();
    WaitForSingleObject(process, INFINITE);
    CloseHandle(process);
    delete_file_with_retry(record.exe_path);
}

void remove_folder_levels(self_removal_record& record) {
    // RemoveDirectoryW removes only an empty folder, so nothing that someone
    // put beside the uninstaller is ever lost. At a drive's root the path
    // stops shortening and the removal fails, which ends a climb without
    // limit.
    while (record.dir_levels != 0) {
        PathRemoveFileSpecW(record.exe_path);
        if (!remove_folder_with_retry(record.exe_path))
            return;
        --record.dir_levels;
    }
}

}  // namespace uninstall::self_remover
