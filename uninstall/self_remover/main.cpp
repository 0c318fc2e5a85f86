// The self-removal program: started by the uninstaller from a temporary file
// with the name of a file mapping, it outlives the uninstaller, deletes its
// file and folders, and finally has its own file deleted.

#include "uninstall/self_remover/delete_self.hpp"
#include "uninstall/self_remover/handshake.hpp"
#include "uninstall/self_remover/removal.hpp"

#include <windows.h>

#include <locale>

namespace {

constexpr int initialization_failed_exit_code = -11;

// The run-time's classic locale must classify characters before anything
// else runs; the uninstaller's start-up makes the same check and fails the
// same way.
const bool run_time_ready = [] {
    if (!std::has_facet<std::ctype<char>>(std::locale::classic())) {
        MessageBoxW(nullptr, L"Initialization Error", nullptr, MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
        ExitProcess(static_cast<UINT>(initialization_failed_exit_code));
    }
    return true;
}();

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR mapping_name, int) {
    using namespace uninstall::self_remover;

    uninstall::self_removal_record record{};
    const bool have_record = take_record(mapping_name, record);
    // Also without a record: the uninstaller's wait must end either way.
    release_uninstaller();

    if (have_record) {
        delete_uninstaller_file(record);
        remove_folder_levels(record);
    }

    if (!delete_self()) {
        // Without a command processor the file goes at the next restart.
        wchar_t own_path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(nullptr, own_path, MAX_PATH);
        if (length != 0 && length < MAX_PATH)
            MoveFileExW(own_path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    return 0;
}
