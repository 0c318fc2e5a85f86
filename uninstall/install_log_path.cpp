#include "uninstall/install_log_path.hpp"

#include "hm/fs/exists.hpp"
#include "hm/fs/module_path.hpp"
#include "hm/product.hpp"
#include "hm/reg/key.hpp"
#include "hm/reg/read.hpp"
#include "uninstall/uninstall_key.hpp"

#include <string>

namespace uninstall {
namespace {

const wchar_t log_file_name[] = L"Uninstall.ulog";

// Taken as read: neither expanded nor unquoted. A quoted command therefore
// has no usable folder and the search goes on with the next place.
boost::filesystem::path registered_uninstall_command() {
    const hm::reg::key key = hm::reg::open_local_machine(product_uninstall_key());
    std::wstring command;
    if (!key || !hm::reg::read_string(key, command, L"UninstallString"))
        return {};
    return command;
}

// An anchor without a fully qualified folder (empty, folder-less, relative,
// drive-relative) would be resolved against the current directory, which is
// wherever the uninstaller happened to be started from. It runs elevated and
// carries the log out, so a log planted there must never be taken.
boost::filesystem::path log_beside(const boost::filesystem::path& anchor) {
    const boost::filesystem::path folder = anchor.parent_path();
    if (!folder.is_absolute())
        return {};
    boost::filesystem::path candidate = folder / log_file_name;
    if (!hm::fs::exists_nothrow(candidate))
        return {};
    return candidate;
}

}  // namespace

boost::filesystem::path install_log_path() {
    boost::filesystem::path log = log_beside(registered_uninstall_command());
    if (log.empty())
        log = log_beside(hm::fs::module_path());
    if (log.empty())
        log = log_beside(product_exe_path());
    return log;
}

boost::filesystem::path product_exe_path() {
    static const boost::filesystem::path exe = hm::product_install_path(hm::current_product);
    return exe;
}

}  // namespace uninstall
