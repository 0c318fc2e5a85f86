// Carries out one uninstall in a process of its own, as the entry point does
// after the user confirmed: takes the application mutex, reads the install
// log named by its first argument, runs with keep_private false. Writes
// "mutex_owned_before=", "mutex_owned_after=" and "dir_levels=" lines into
// the file named by its second argument. For the cases that need a product
// path other than the one a test program has already looked up and kept.

#include "hm/application_id.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <shellapi.h>

#include <boost/filesystem/fstream.hpp>

#include <string>

int main() {
    int argc = 0;
    wchar_t** const argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3)
        return 2;
    const std::wstring log_path = argv[1];
    const std::wstring record_path = argv[2];
    LocalFree(argv);

    hm::application_id() = L"Brelvane7";
    uninstall::uninstaller& u = uninstall::uninstaller::instance();
    const bool owned_before = u.mutex.try_lock();
    u.log_path = log_path;
    u.log.read(u.log_path.c_str());
    const bool finished = u.run(false);

    boost::filesystem::ofstream record(record_path, std::ios::binary | std::ios::trunc);
    record << "mutex_owned_before=" << owned_before << '\n'
           << "mutex_owned_after=" << u.mutex.owned() << '\n'
           << "dir_levels=" << u.dir_levels << '\n';
    return record && finished ? 0 : 2;
}
