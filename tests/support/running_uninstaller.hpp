// The real uninstaller started on an installed demo product, and a user's
// way through its windows, for the end-to-end tests and the demo.
#pragma once

#include "support/demo_product.hpp"
#include "support/dialog_driver.hpp"
#include "resources/resource_ids.hpp"
#include "support/process.hpp"

#include <boost/filesystem/path.hpp>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace hm_test {

// How long the self-removal may take once the uninstaller has ended: its
// program retries the deletion of the uninstaller for about ten seconds.
constexpr DWORD self_removal_timeout_ms = 30 * 1000;

class running_uninstaller {
public:
    // Starts the product's uninstaller from where it is installed, with the
    // product's environment and `extra` on top, and `arguments` after the
    // program's name.
    explicit running_uninstaller(const demo_product& product, rights access = rights::same,
                                 const environment_overrides& extra = {}, const std::wstring& arguments = L"");

    HWND main_dialog(DWORD timeout_ms = dialog_timeout_ms) const;
    HWND about_box(DWORD timeout_ms = dialog_timeout_ms) const;
    // A message box (not the main dialog) with the button `button_id`.
    HWND message_box(int button_id, DWORD timeout_ms = dialog_timeout_ms) const;

    // The exit code, as a signed number.
    long wait_for_exit(DWORD timeout_ms = default_timeout_ms);

    const child_process& process() const { return process_; }

private:
    child_process process_;
};

// Waits after the uninstaller has ended until its file and folder are gone
// and nothing of the self-removal ("hm-*") is left in the system's or the
// uninstaller's temporary folder; false when that has not happened in time.
bool wait_for_self_removal(const demo_product& product, DWORD timeout_ms = self_removal_timeout_ms);

// What the self-removal left ("hm-*") in the system's temporary folder and
// in the uninstaller's.
std::vector<boost::filesystem::path> self_removal_leftovers(const demo_product& product);

struct click_through_result {
    long exit_code = 0;
    std::wstring caption;  // of the main dialog, as shown
    std::wstring question; // of the confirmation box
    bool self_removed = false;
};

// The whole uninstall as a user clicks through it: the main dialog (its
// picture saved when `picture` is given), the check box as asked, OK, Yes,
// the end of the uninstaller and of its self-removal. `extra` goes into the
// uninstaller's environment, which its own programs inherit.
click_through_result click_through(const demo_product& product, bool keep_private,
                                   const std::optional<boost::filesystem::path>& picture = std::nullopt,
                                   const environment_overrides& extra = {});

}  // namespace hm_test
