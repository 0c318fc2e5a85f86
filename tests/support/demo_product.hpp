// The demo product "Brelvane 7" as its installer leaves it on the C: drive:
// the product's executable (the product stand-in), files in nested folders,
// private files, the real uninstaller with its install log, a file of the
// user's that the log does not name, and the registry entries in the 32-bit
// view (the Uninstall key, the maker's key). For the end-to-end tests and the
// demo; everything lies under one root folder, and the registry entries go
// when the object does (quietly, when the uninstaller took them already).
#pragma once

#include "support/process.hpp"
#include "support/registry_fixture.hpp"

#include <boost/filesystem/path.hpp>

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hm_test {

// The uninstaller built with the tests: the file that the environment
// variable HM_UNINSTALLER names, as a Unix path (the build's own) or a
// Windows one. Throws std::runtime_error when it is not set.
boost::filesystem::path uninstaller_program();

struct demo_options {
    // The "HmLanguage" value of the Uninstall key; none: no such value.
    std::optional<DWORD> language;
};

class demo_product {
public:
    // Installs under `root`, which must exist; `uninstaller` is copied in.
    demo_product(const boost::filesystem::path& root, const boost::filesystem::path& uninstaller,
                 const demo_options& options = {});
    demo_product(const demo_product&) = delete;
    demo_product& operator=(const demo_product&) = delete;
    ~demo_product();

    static const wchar_t uninstall_key_name[];
    static const wchar_t maker_key_name[];

    // Where the uninstaller works: its own temporary folder (where the
    // self-removal unpacks its program) and the record of what the product
    // stand-in saw when the uninstaller ran it.
    environment_overrides uninstaller_environment() const;

    boost::filesystem::path install_dir;    // logged; stays, since it holds the user's folder
    boost::filesystem::path uninstall_dir;  // logged; holds the uninstaller, left to the self-removal
    boost::filesystem::path uninstaller;
    boost::filesystem::path log_file;
    boost::filesystem::path product_exe;    // the product stand-in
    boost::filesystem::path private_dir;    // logged; holds only the private files
    boost::filesystem::path user_dir;       // not logged
    boost::filesystem::path user_file;      // not logged
    boost::filesystem::path temp_dir;       // the uninstaller's TMP and TEMP
    boost::filesystem::path product_record;

    // What the log names, by what the removal does with it: files that always
    // go (the product's executable among them), private files (they and
    // their folder stay when the user keeps private parameters) and the
    // folders that end empty in any case.
    std::vector<boost::filesystem::path> files;
    std::vector<boost::filesystem::path> private_files;
    std::vector<boost::filesystem::path> folders;

private:
    std::unique_ptr<registry_key> maker_key_;
    std::unique_ptr<registry_key> uninstall_key_;
};

}  // namespace hm_test
