#include "uninstall/self_remover/removal.hpp"

#include "uninstall/self_remover/extended_path.hpp"
#include "uninstall/self_remover/retry.hpp"

namespace uninstall::self_remover {

void delete_uninstaller_file(checked_record& uninstaller) {
    WaitForSingleObject(uninstaller.process.handle(), INFINITE);
    uninstaller.process.reset();
    delete_file_with_retry(uninstaller.file.handle());
    // The file goes as this, its last handle, closes.
    uninstaller.file.reset();
}

std::wstring remove_folder_levels(const std::wstring& file_path, std::int32_t dir_levels) {
    // RemoveDirectoryW removes only an empty folder, so nothing that someone
    // put beside the uninstaller is ever lost. At a drive's root the path
    // stops shortening and the removal fails, which ends a climb without
    // limit.
    std::wstring reached = file_path;
    while (dir_levels != 0) {
        reached = parent_folder(reached);
        if (!remove_folder_with_retry(extended_path(reached).c_str()))
            break;
        --dir_levels;
    }
    return reached;
}

}  // namespace uninstall::self_remover
