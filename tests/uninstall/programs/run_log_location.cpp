// Answers where the uninstaller finds its install log when started from
// where this program lies, in the current directory given as its second
// argument. Records "install_log_path" and "product_exe_path" (or "error")
// into the file named by its first argument. One process per case, since
// the product's path is looked up once per process.

#include "hm/application_id.hpp"
#include "support/helper_program.hpp"
#include "support/record.hpp"
#include "uninstall/install_log_path.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <exception>

int wmain() {
    const auto arguments = hm_test::program_arguments();
    if (arguments.size() != 2 || !SetCurrentDirectoryW(arguments[1].c_str()))
        return 2;

    hm::application_id() = L"Brelvane7";
    uninstall::uninstaller::instance();
    hm_test::record found;
    try {
        found["install_log_path"] = hm_test::utf8(uninstall::install_log_path().wstring());
        found["product_exe_path"] = hm_test::utf8(uninstall::product_exe_path().wstring());
    } catch (const std::exception& e) {
        found["error"] = e.what();
    }
    hm_test::write_record(arguments[0], found);
    return found.count("error") ? 3 : 0;
}
