// Answers where the uninstaller finds its install log when started from
// where this program lies, in the current directory given as its second
// argument. Writes "install_log_path=" and "product_exe_path=" lines (UTF-8)
// into the file named by its first argument; a fresh process per case, since
// the product's path is looked up once per process.

#include "hm/application_id.hpp"
#include "hm/utf8.hpp"
#include "uninstall/install_log_path.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <shellapi.h>

#include <boost/filesystem/fstream.hpp>

#include <exception>
#include <string>

namespace {

std::string utf8(const std::wstring& text) { return hm::to_utf8(text.data(), text.data() + text.size()); }

}  // namespace

int main() {
    int argc = 0;
    wchar_t** const argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3)
        return 2;
    const std::wstring record_path = argv[1];
    const std::wstring current_directory = argv[2];
    LocalFree(argv);
    if (!SetCurrentDirectoryW(current_directory.c_str()))
        return 2;

    hm::application_id() = L"Brelvane7";
    uninstall::uninstaller::instance();
    boost::filesystem::ofstream record(record_path, std::ios::binary | std::ios::trunc);
    try {
        record << "install_log_path=" << utf8(uninstall::install_log_path().wstring()) << '\n';
        record << "product_exe_path=" << utf8(uninstall::product_exe_path().wstring()) << '\n';
    } catch (const std::exception& e) {
        record << "error=" << e.what() << '\n';
        return 3;
    }
    return record ? 0 : 2;
}
