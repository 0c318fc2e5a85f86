#include "support/demo_product.hpp"

#include "support/files.hpp"
#include "support/helper_program.hpp"
#include "support/install_log_file.hpp"
#include "uninstall/install_log.hpp"

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace hm_test {
namespace {

namespace fs = boost::filesystem;
using install_log = uninstall::install_log;

// A file as the installer writes it; the content only has to be there.
void install_file(const fs::path& path) {
    // Parents are created here because files such as private_dir / "settings.ini" lie in folders
    // that nothing else creates.
    fs::create_directories(path.parent_path());
    // Each file gets its product and file name, e.g. "Brelvane 7: strings.dat\r\n".
    write_file(path, "Brelvane 7: " + path.filename().string() + "\r\n");
}

}  // namespace

fs::path uninstaller_program() {
    // 32768 characters holds the longest environment value the system allows, with its NUL.
    wchar_t value[32768] = {};
    const DWORD length = GetEnvironmentVariableW(L"HM_UNINSTALLER", value, 32768);
    // 0 means unset or empty; a length of 32768 or more is the size the value would need, so it
    // did not fit.
    if (length == 0 || length >= 32768)
        throw std::runtime_error("HM_UNINSTALLER does not name the uninstaller to test");
    std::wstring path(value, length);
    // The build names it by its Unix path; without a Z: drive Wine reaches
    // that only through its "\\?\unix" names.
    if (path.front() == L'/') {
        boost::algorithm::replace_all(path, L"/", L"\\");
        path = L"\\\\?\\unix" + path;
    }
    return path;
}

const wchar_t demo_product::uninstall_key_name[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brelvane 7";
const wchar_t demo_product::maker_key_name[] = L"Software\\Harkmoor";

demo_product::demo_product(const fs::path& root, const fs::path& uninstaller_source, const demo_options& options)
    : install_dir(root / "Program Files" / "Harkmoor" / "Brelvane 7"),
      uninstall_dir(install_dir / "Uninstall"),
      uninstaller(uninstall_dir / "uninstall.exe"),
      log_file(uninstall_dir / "Uninstall.ulog"),
      product_exe(install_dir / "Brelvane 7.exe"),
      private_dir(root / "ProgramData" / "Harkmoor" / "Brelvane 7"),
      user_dir(install_dir / "Projects"),
      user_file(user_dir / "my drawing.brv"),
      temp_dir(root / "Temp"),
      product_record(root / "product.txt") {
    const fs::path resources = install_dir / "Resources";
    const fs::path images = resources / "Images";
    // The log items below refer to files[1] to files[4] by position, so this order must stay as it
    // is.
    files = {product_exe, install_dir / "Brelvane.dll", resources / "strings.dat", images / "splash.bmp",
             images / "toolbar.bmp"};
    private_files = {private_dir / "settings.ini", private_dir / "recent files.dat"};
    folders = {resources, images};

    fs::create_directories(uninstall_dir);
    fs::create_directories(temp_dir);
    // The product's executable is skipped because copy_file below fails by default onto a file
    // that already exists.
    for (const fs::path& file : files)
        if (file != product_exe)
            install_file(file);
    for (const fs::path& file : private_files)
        install_file(file);
    fs::copy_file(helper_program("run_product_standin.exe"), product_exe);
    fs::copy_file(uninstaller_source, uninstaller);
    // The user's file is written but never logged, so a removal that keeps it is seen to leave
    // install_dir standing.
    install_file(user_file);

    // In the installer's order: each folder before what it holds, so that the
    // reverse walk of the removal empties a folder before it removes it.
    std::vector<log_item> items = {{install_log::folder_kind, 0, install_dir.wstring()},
                                   {1, 1, product_exe.wstring()},
                                   {1, 1, files[1].wstring()},
                                   {install_log::folder_kind, 0, resources.wstring()},
                                   {1, 1, files[2].wstring()},
                                   {install_log::folder_kind, 0, images.wstring()},
                                   {1, 1, files[3].wstring()},
                                   {1, 1, files[4].wstring()},
                                   {install_log::folder_kind, 0, uninstall_dir.wstring()},
                                   {install_log::folder_kind, 0, private_dir.wstring()}};
    for (const fs::path& file : private_files)
        items.push_back({1, install_log::private_category, file.wstring()});
    // The Uninstall key item carries no path.
    items.push_back({install_log::uninstall_key_kind, 0, L""});
    write_install_log(log_file, items);

    maker_key_ = std::make_unique<registry_key>(maker_key_name);
    maker_key_->set_string(L"Brelvane 7 Path", product_exe.wstring());
    uninstall_key_ = std::make_unique<registry_key>(uninstall_key_name);
    uninstall_key_->set_string(L"DisplayName", L"Brelvane 7.07");
    // UninstallString names the copy inside uninstall_dir, not uninstaller_source.
    uninstall_key_->set_string(L"UninstallString", uninstaller.wstring());
    // With no language given, no HmLanguage value is written at all.
    if (options.language)
        uninstall_key_->set_dword(L"HmLanguage", *options.language);
}

demo_product::~demo_product() = default;

environment_overrides demo_product::uninstaller_environment() const {
    // TMP and TEMP both point to temp_dir, so whichever the uninstaller reads, its unpacked
    // program lands under the root.
    return {{L"TMP", temp_dir.wstring()}, {L"TEMP", temp_dir.wstring()},
            {L"HM_STANDIN_RECORD", product_record.wstring()}};
}

}  // namespace hm_test
