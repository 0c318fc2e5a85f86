// Stands in for the uninstaller inside an installed tree: reads the install
// log named on its command line and carries it out from where it runs.
// Exit code: (folder levels counted) * 2 + (1 when the answer was true), or
// 255 without a log path.

#include "uninstall/install_log.hpp"

#include <windows.h>
#include <shellapi.h>

#include <string>

int wmain() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2)
        return 255;
    const std::wstring log_path = argv[1];
    LocalFree(argv);

    uninstall::install_log log;
    log.read(log_path.c_str());
    int dir_levels = -1;
    const bool result = log.remove_items(&dir_levels, false);
    return dir_levels * 2 + (result ? 1 : 0);
}
