#include "uninstall/self_remover/run.hpp"

#include "uninstall/self_remover/delete_self.hpp"
#include "uninstall/self_remover/handshake.hpp"
#include "uninstall/self_remover/record_check.hpp"
#include "uninstall/self_remover/removal.hpp"

#include <optional>

namespace uninstall::self_remover {

int run(const wchar_t* arguments) {
    // Checked while the uninstaller still waits for the signal below, so
    // that its process is running. Handles or a record that do not check
    // out count as none: nothing that they name is touched, and without the
    // event the uninstaller's wait ends with this program's end instead.
    std::optional<checked_record> uninstaller;
    if (std::optional<handed_handles> handed = take_handles(arguments)) {
        self_removal_record record{};
        if (take_record(handed->mapping.handle(), record))
            uninstaller = check_record(record);
        release_uninstaller(handed->event.handle());
    }

    if (uninstaller) {
        delete_uninstaller_file(*uninstaller);
        remove_folder_levels(uninstaller->image_path, uninstaller->dir_levels);
    }

    if (!delete_self())
        delete_self_at_restart();
    return 0;
}

}  // namespace uninstall::self_remover
