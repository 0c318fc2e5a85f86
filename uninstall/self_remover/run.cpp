#include "uninstall/self_remover/run.hpp"

#include "uninstall/self_remover/delete_self.hpp"
#include "uninstall/self_remover/genuine_record.hpp"
#include "uninstall/self_remover/handshake.hpp"
#include "uninstall/self_remover/removal.hpp"

namespace uninstall::self_remover {

int run(const wchar_t* mapping_name) {
    self_removal_record record{};
    // Checked while the uninstaller still waits for the signal below, so
    // that its process is running. A record that is not the uninstaller's
    // own counts as none: nothing that it names is touched.
    const bool have_record = take_record(mapping_name, record) && is_genuine(record);
    // Also without a record: the uninstaller's wait must end either way.
    release_uninstaller();

    if (have_record) {
        delete_uninstaller_file(record);
        remove_folder_levels(record);
    }

    if (!delete_self())
        delete_self_at_restart();
    return 0;
}

}  // namespace uninstall::self_remover
