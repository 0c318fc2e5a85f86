#include "uninstall/self_remover/run.hpp"

#include "uninstall/self_remover/delete_self.hpp"
#include "uninstall/self_remover/handshake.hpp"
#include "uninstall/self_remover/record_check.hpp"
#include "uninstall/self_remover/removal.hpp"

#include <optional>

namespace uninstall::self_remover {

int run(const wchar_t* mapping_name) {
    self_removal_record record{};
    // Checked while the uninstaller still waits for the signal below, so
    // that its process is running. A record that does not check out counts
    // as none: nothing that it names is touched.
    std::optional<checked_record> uninstaller;
    if (take_record(mapping_name, record))
        uninstaller = check_record(record);
    // Also without a record: the uninstaller's wait must end either way.
    release_uninstaller();

    if (uninstaller) {
        delete_uninstaller_file(*uninstaller);
        // From where the system says the file was, not from the record's
        // path, whose folders may lead elsewhere by now.
        remove_folder_levels(uninstaller->image_path, uninstaller->dir_levels);
    }

    if (!delete_self())
        delete_self_at_restart();
    return 0;
}

}  // namespace uninstall::self_remover
