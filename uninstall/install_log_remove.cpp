#include "uninstall/install_log.hpp"

#include "hm/fs/device_name.hpp"
#include "hm/fs/fully_qualified.hpp"
#include "hm/fs/same_location.hpp"
#include "hm/product.hpp"
#include "hm/reg/key.hpp"
#include "uninstall/delete_file_name.hpp"
#include "uninstall/run_report.hpp"
#include "uninstall/uninstall_key.hpp"

#include <windows.h>
#include <shlwapi.h>

#include <array>
#include <memory>
#include <vector>

namespace uninstall {
namespace {

// The log comes from outside. A path that is not fully qualified ("",
// "foo.dll", "..\x", "C:foo") would be resolved against whatever the current
// directory happens to be: System32 when the uninstaller is started from the
// control panel. A path with a device name in it ("C:\P\lpt2.txt", "C:\NUL")
// reaches that device, and a device link can lead anywhere, drives the
// uninstaller was never meant to touch included.
bool may_touch(const std::wstring& path) {
    return hm::fs::is_fully_qualified(path) && !hm::fs::has_device_name(path);
}

// The folder of the running executable, which climbs one level each time a
// logged folder fails because it still holds that executable. Unknown, so that
// nothing is counted, when the executable's path does not fit MAX_PATH: cut
// short inside a folder's name it would name the folder above, and each folder
// counted is one that the self-removal takes later.
class own_folder {
public:
    explicit own_folder(const std::wstring& executable_path) {
        if (executable_path.empty() || executable_path.size() >= path_.size())
            return;
        executable_path.copy(path_.data(), executable_path.size());
        PathRemoveFileSpecW(path_.data());
        known_ = true;
    }

    bool holds(const std::wstring& path) const { return known_ && hm::fs::same_location(path, path_.data()); }

    void climb() { PathRemoveFileSpecW(path_.data()); }

private:
    std::array<wchar_t, MAX_PATH> path_{};
    bool known_ = false;
};

// Taken whole whatever its length, so that own_folder sees a path that does
// not fit rather than one cut short.
std::wstring executable_path() {
    constexpr DWORD longest_path_chars = 32767;
    std::vector<wchar_t> path(longest_path_chars + 1);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return {};
    return std::wstring(path.data(), length);
}

// A folder that is not there cannot be the one holding the running
// executable, and the comparison asks the file system several times: a log
// of many folders that are gone already would pay it for each.
bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// ERROR_SUCCESS once the key is gone, else the system's error.
LSTATUS delete_uninstall_key() {
    HKEY handle = nullptr;
    // The product, its installer and the shipped uninstaller are 32-bit, so on
    // 64-bit Windows the product's key lives in the 32-bit view: a 64-bit build
    // must delete exactly what the 32-bit one would.
    const LSTATUS opened =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, uninstall_parent_key, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &handle);
    if (opened != ERROR_SUCCESS)
        return opened;
    const hm::reg::key parent(handle);
    return SHDeleteKeyW(parent.handle(), hm::product_name(hm::current_product).c_str());
}

item_outcome outcome_of_error(DWORD error) {
    return is_missing(error) ? item_outcome::not_there : item_outcome::failed;
}

// Reports only when asked to: without a report the walk costs what it always did.
void report_item(run_report* report, const install_log::entry& item, item_outcome outcome,
                 DWORD error = ERROR_SUCCESS) {
    if (report)
        report->item(item.kind, item.path, outcome, error);
}

// What became of a folder that RemoveDirectoryW refused with `error`.
item_outcome folder_outcome(DWORD error) {
    if (is_missing(error))
        return item_outcome::not_there;
    return error == ERROR_DIR_NOT_EMPTY ? item_outcome::kept_not_empty : item_outcome::failed;
}

bool is_kept_file(std::int32_t category, bool keep_private) {
    return category == install_log::never_removed_category ||
           (keep_private && category == install_log::private_category);
}

}  // namespace

bool install_log::remove_items(int* dir_levels, bool keep_private, run_report* report) {
    return remove_items(dir_levels, keep_private, executable_path(), report);
}

bool install_log::remove_items(int* dir_levels, bool keep_private, const std::wstring& executable,
                               run_report* report) {
    bool result = true;
    own_folder own(executable);
    *dir_levels = 0;
    while (last) {
        // Unlinked before it is handled, so that the list stays whole for the
        // destructor when an exception leaves halfway.
        const std::unique_ptr<entry> item(last);
        last = item->prev;
        if (last)
            last->next = nullptr;
        else
            first = nullptr;

        switch (item->kind) {
        case folder_kind: {
            if (!may_touch(item->path)) {
                report_item(report, *item, item_outcome::refused);
                break;
            }
            // Only emptied folders go: RemoveDirectoryW never takes contents,
            // so foreign and kept files hold their folders in place.
            if (RemoveDirectoryW(item->path.c_str())) {
                report_item(report, *item, item_outcome::removed);
                break;
            }
            const DWORD error = GetLastError();
            if (!is_missing(error) && own.holds(item->path)) {
                ++*dir_levels;
                own.climb();
                report_item(report, *item, item_outcome::left_to_self_removal);
            } else {
                report_item(report, *item, folder_outcome(error), error);
            }
            break;
        }
        case uninstall_key_kind:
            if (const LSTATUS error = delete_uninstall_key()) {
                result = false;
                report_item(report, *item, outcome_of_error(static_cast<DWORD>(error)), static_cast<DWORD>(error));
            } else {
                report_item(report, *item, item_outcome::removed);
            }
            break;
        case recorded_kind:
        case recorded_too_kind:
            report_item(report, *item, item_outcome::left_alone);
            break;
        default:
            if (is_kept_file(item->category, keep_private)) {
                report_item(report, *item,
                            item->category == private_category ? item_outcome::kept_private
                                                               : item_outcome::kept_always);
                break;
            }
            if (!may_touch(item->path)) {
                result = false;
                report_item(report, *item, item_outcome::refused);
            } else if (!delete_file_name(item->path)) {
                const DWORD error = GetLastError();
                result = false;
                report_item(report, *item, outcome_of_error(error), error);
            } else {
                report_item(report, *item, item_outcome::removed);
            }
            break;
        }
    }
    return result;
}

}  // namespace uninstall
