/*
 * Drives the installed uninstaller as a user would. It starts the program, finds its windows by
 * the controls they hold and presses their buttons. It then polls the disk until the self-removal
 * has cleaned up. click_through runs these steps in the order the program shows them: main dialog,
 * confirmation box, exit, removal.
 */
#include "support/running_uninstaller.hpp"

#include "hm/fs/temp_path.hpp"
#include "support/self_removal_residue.hpp"

#include <boost/filesystem/operations.hpp>

#include <stdexcept>

namespace hm_test {

namespace fs = boost::filesystem;

running_uninstaller::running_uninstaller(const demo_product& product, rights access,
                                         const environment_overrides& extra, const std::wstring& arguments)
    : process_(product.uninstaller, arguments, access, [&] {
          // The product's variables come first, and `extra` is appended after them.
          environment_overrides environment = product.uninstaller_environment();
          environment.insert(environment.end(), extra.begin(), extra.end());
          return environment;
      }()) {}

HWND running_uninstaller::main_dialog(DWORD timeout_ms) const {
    // The main dialog is recognised as the window holding the keep-private check box.
    return wait_for_dialog(process_, with_control(IDC_KEEP_PRIVATE), timeout_ms);
}

HWND running_uninstaller::about_box(DWORD timeout_ms) const {
    return wait_for_dialog(process_, with_control(IDC_ABOUT_NAME), timeout_ms);
}

HWND running_uninstaller::message_box(int button_id, DWORD timeout_ms) const {
    return wait_for_dialog(process_, message_box_with(button_id, IDC_KEEP_PRIVATE),
                           timeout_ms);
}

long running_uninstaller::wait_for_exit(DWORD timeout_ms) {
    return static_cast<long>(process_.wait(timeout_ms));
}

std::vector<fs::path> self_removal_leftovers(const demo_product& product) {
    std::vector<fs::path> left = self_removal_entries(hm::fs::system_temp_dir());
    const std::vector<fs::path> in_user_temp = self_removal_entries(product.temp_dir);
    left.insert(left.end(), in_user_temp.begin(), in_user_temp.end());
    return left;
}

bool wait_for_self_removal(const demo_product& product, DWORD timeout_ms) {
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        boost::system::error_code ec;
        // The condition is tested before the deadline, so even a zero timeout gets one check; the
        // 64-bit tick count does not wrap during a wait.
        if (!fs::exists(product.uninstaller, ec) && !fs::exists(product.uninstall_dir, ec) &&
            self_removal_leftovers(product).empty())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(50);
    }
}

click_through_result click_through(const demo_product& product, bool keep_private,
                                   const std::optional<fs::path>& picture, const environment_overrides& extra) {
    running_uninstaller uninstaller(product, rights::same, extra);
    click_through_result result;

    const HWND dialog = uninstaller.main_dialog();
    // Read before the check box or OK changes anything.
    result.caption = text_of(dialog);
    if (keep_private)
        set_check(dialog, IDC_KEEP_PRIVATE, true);
    if (picture) {
        // The picture is taken after the check box is set, so it shows the chosen state.
        wait_until_idle(dialog);
        save_window_picture(dialog, *picture);
    }
    press_button(dialog, IDOK);

    // The confirmation box is looked for only after OK has been pressed.
    const HWND question = uninstaller.message_box(IDYES);
    result.question = message_box_text(question);
    press_button(question, IDYES);

    // The self-removal is waited for only once the uninstaller itself has ended.
    result.exit_code = uninstaller.wait_for_exit();
    result.self_removed = wait_for_self_removal(product);
    return result;
}

}  // namespace hm_test
