// Stands in for the uninstaller inside an installed tree: carries out a log of
// the folders named on its command line, in that order, from where it runs,
// and exits with (folder levels counted) * 2 + (1 when the answer was true).
// Exit code 255: bad command line.

#include "support/install_log_entries.hpp"

#include "uninstall/install_log.hpp"

#include <windows.h>
#include <shellapi.h>

#include <vector>

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv)
        return 255;
    std::vector<hm_test::log_item> folders;
    for (int i = 1; i < argc; ++i)
        folders.push_back({0, 0, argv[i]});
    LocalFree(argv);

    uninstall::install_log log;
    hm_test::append_entries(log, folders);
    int dir_levels = -1;
    const bool result = log.remove_items(&dir_levels, false);
    return dir_levels * 2 + (result ? 1 : 0);
}
