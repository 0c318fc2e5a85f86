// The main dialog and the About box, shown from their real templates and
// driven by a script on another thread, as a user would drive them.
#include "hm/application_id.hpp"
#include "hm/lang/settings.hpp"
#include "hm/ui/hooks.hpp"
#include "resources/resource_ids.hpp"
#include "support/dialog_driver.hpp"
#include "support/files.hpp"
#include "support/install_log_file.hpp"
#include "support/temp_dir.hpp"
#include "uninstall/about_dialog.hpp"
#include "uninstall/install_log.hpp"
#include "uninstall/main_dialog.hpp"
#include "uninstall/uninstaller.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <windows.h>

#include <cstdlib>
#include <set>
#include <string>
#include <system_error>

namespace {

namespace fs = boost::filesystem;
using hm_test::press_button;
using hm_test::text_of;
using hm_test::wait_for_dialog;
using hm_test::wait_until_closed;

// Shows the main dialog modally, with no owner, from the module that the language settings chose
// for resources. It returns the value that the dialog procedure handed to EndDialog, which each
// test compares to one of the uninstall results.
INT_PTR show_main_dialog() {
    return DialogBoxParamW(hm::lang::resource_module(), MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr,
                           uninstall::main_dialog_proc, 0);
}

// Each test gets a fresh icon provider that answers the program's own icon. TearDown removes that
// provider and any modal hook, so a test whose provider or hook throws leaves nothing behind for
// the next test.
class dialogs : public testing::Test {
protected:
    // Runs once before any test of the suite, because the expected captions and texts depend on
    // this application id and on English. The uninstaller's instance() is called here, before any
    // dialog reaches for it.
    static void SetUpTestSuite() {
        hm::application_id() = L"Brelvane7";
        hm::lang::set_language(1);  // English
        uninstall::uninstaller::instance();
    }

    // With a size of 0 by 0 and no LR_DEFAULTSIZE, LoadImageW loads the icon at its resource size.
    // The first test expects WM_GETICON to answer this very handle for both the big and the small
    // icon.
    void SetUp() override {
        icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 0, 0, 0));
        ASSERT_NE(icon, nullptr);
        // The lambda captures this, so TearDown must clear the provider before the fixture and its
        // icon are gone.
        hm::ui::set_icon_provider([this] { return icon; });
    }

    // The provider and the hook are cleared before DestroyIcon, so nothing can hand out the handle
    // once it is destroyed.
    void TearDown() override {
        hm::ui::set_icon_provider(nullptr);
        hm::ui::hooks::instance().modal_notify = nullptr;
        DestroyIcon(icon);
    }

    // Loaded without LR_SHARED, so the fixture owns it and destroys it itself.
    HICON icon = nullptr;
};

// The script only reads texts, states and icons while the dialog runs, then presses Cancel. Every
// check runs on the test thread after show_main_dialog returns.
TEST_F(dialogs, main_dialog_shows_its_texts_icon_and_about_item_and_cancel_ends_it_with_2) {
    // The starting values are the opposite of what the test expects (wait text visible, box
    // ticked, no icons), so a read that never happened fails.
    struct seen_state {
        std::wstring caption, ok, cancel, keep, status, about_item;
        bool wait_visible = true, separator = false, keep_checked = true;
        LRESULT big_icon = 0, small_icon = 0;
    } seen;
    // The script runs beside the dialog. wait_for_dialog uses the thread id it is given to find
    // the dialog, so the script reads controls of a window that another thread pumps.
    hm_test::dialog_script script([&](DWORD thread) {
        HWND dialog = wait_for_dialog(thread, hm_test::any_dialog());
        seen.caption = text_of(dialog);
        seen.ok = text_of(GetDlgItem(dialog, IDOK));
        seen.cancel = text_of(GetDlgItem(dialog, IDCANCEL));
        seen.keep = text_of(GetDlgItem(dialog, IDC_KEEP_PRIVATE));
        seen.status = text_of(GetDlgItem(dialog, IDC_STATUS_TEXT));
        seen.wait_visible = IsWindowVisible(GetDlgItem(dialog, IDC_WAIT_TEXT));
        seen.keep_checked = IsDlgButtonChecked(dialog, IDC_KEEP_PRIVATE) == BST_CHECKED;
        // A timeout with SMTO_ABORTIFHUNG keeps a hung dialog from blocking the script. On a
        // timeout the answer stays 0, which fails the icon comparisons.
        SendMessageTimeoutW(dialog, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, hm_test::dialog_timeout_ms,
                            reinterpret_cast<DWORD_PTR*>(&seen.big_icon));
        SendMessageTimeoutW(dialog, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, hm_test::dialog_timeout_ms,
                            reinterpret_cast<DWORD_PTR*>(&seen.small_icon));
        // With FALSE, GetSystemMenu gives the dialog's own copy of the system menu, the one an
        // item can be appended to. The test wants a separator second to last and the About item
        // last.
        HMENU menu = GetSystemMenu(dialog, FALSE);
        const int count = menu ? GetMenuItemCount(menu) : 0;
        // With fewer than two items, separator stays false and about_item stays empty, and both
        // fail below.
        if (count >= 2) {
            seen.separator = GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR;
            wchar_t item[100] = {};
            // The text is read only when the last item carries the About command id, so any other
            // last item leaves the string empty.
            if (GetMenuItemID(menu, count - 1) == IDM_ABOUT_BOX)
                GetMenuStringW(menu, count - 1, item, 100, MF_BYPOSITION);
            seen.about_item = item;
        }
        // Cancel comes last, since it ends the modal loop and with it the dialog that the reads
        // need.
        press_button(dialog, IDCANCEL);
    });
    EXPECT_EQ(show_main_dialog(), uninstall::cancelled);
    ASSERT_EQ(script.finish(), "");
    EXPECT_EQ(seen.caption, L"Uninstaller \u2013 Brelvane 7.07");
    EXPECT_EQ(seen.ok, L"Uninstall");
    EXPECT_EQ(seen.cancel, L"Cancel");
    EXPECT_EQ(seen.keep, L"Keep private Parameters.");
    EXPECT_EQ(seen.status, L"'Brelvane 7.07' Uninstallation.");
    EXPECT_FALSE(seen.wait_visible);
    EXPECT_FALSE(seen.keep_checked);
    EXPECT_EQ(seen.big_icon, reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(seen.small_icon, reinterpret_cast<LRESULT>(icon));
    EXPECT_TRUE(seen.separator);
    EXPECT_EQ(seen.about_item, L"&About 'Uninstaller'...");
}

// No is the confirmation's default: Enter on it, as on a pressed No,
// changes nothing, so that Enter twice never uninstalls.
TEST_F(dialogs, no_to_the_confirmation_changes_nothing) {
    // The two cases answer the confirmation in different ways, and both must leave the main dialog
    // as it was before OK.
    struct answer_case {
        const char* how;
        void (*answer)(HWND box);
    };
    const answer_case cases[] = {
        {"No", [](HWND box) { press_button(box, IDNO); }},
        {"Enter", [](HWND box) { hm_test::press_key_at_focus(box, VK_RETURN); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Filled on the script thread, and checked only after the dialog has ended.
        hm_test::seen_box box;
        bool ok_enabled = false, cancel_enabled = false, keep_enabled = false, wait_visible = true;
        hm_test::dialog_script script([&](DWORD thread) {
            HWND dialog = wait_for_dialog(thread, hm_test::any_dialog());
            press_button(dialog, IDOK);
            // other_than({dialog}) skips the main dialog, so the next dialog of that thread found
            // here is the confirmation box.
            box = hm_test::describe_box(wait_for_dialog(thread, hm_test::other_than({dialog})));
            c.answer(box.window);
            // The script waits for the box to close, so the control states below are read after
            // the answer has been handled.
            wait_until_closed(box.window);
            // While asking, the dialog may disable its controls or show the wait text. After No,
            // each control must be enabled again and the wait text hidden.
            ok_enabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
            cancel_enabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
            keep_enabled = IsWindowEnabled(GetDlgItem(dialog, IDC_KEEP_PRIVATE));
            wait_visible = IsWindowVisible(GetDlgItem(dialog, IDC_WAIT_TEXT));
            press_button(dialog, IDCANCEL);
        });
        EXPECT_EQ(show_main_dialog(), uninstall::cancelled);
        ASSERT_EQ(script.finish(), "");
        EXPECT_EQ(box.caption, L"Uninstaller");
        EXPECT_EQ(box.text, L"Do you confirm Brelvane Uninstallation?");
        // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, as the box shows them.
        EXPECT_EQ(box.buttons, (std::set<int>{IDYES, IDNO}));
        // LoadIconW with a null module answers the shared system icon, so comparing handles
        // identifies the question mark.
        EXPECT_EQ(box.icon, LoadIconW(nullptr, IDI_QUESTION));
        EXPECT_EQ(box.default_button, IDNO);
        EXPECT_TRUE(ok_enabled);
        EXPECT_TRUE(cancel_enabled);
        EXPECT_TRUE(keep_enabled);
        EXPECT_FALSE(wait_visible);
    }
}

// The run that the dialog starts removes what the log names, and only the
// ticked box keeps the private file.
TEST_F(dialogs, yes_runs_the_uninstall_with_the_boxs_choice_and_ends_with_1) {
    // Each pass builds its own folder, files and log, so the ticked run does not see what the
    // unticked run removed.
    for (const bool keep_private : {false, true}) {
        SCOPED_TRACE(keep_private ? "box ticked" : "box unticked");
        // The folder and whatever is left in it are removed at the end of each pass, after the
        // dialog has ended.
        const hm_test::temp_dir temp;
        const fs::path program_file = temp / L"program.dat", private_file = temp / L"private.ini";
        const fs::path log_file = temp / L"Uninstall.ulog";
        hm_test::write_file(program_file, "p");
        hm_test::write_file(private_file, "s");
        // Both entries have kind 1. The program file is in category 0 and the private file in the
        // private category, which is the only one the box can keep.
        hm_test::write_install_log(log_file, {{1, 0, program_file.wstring()},
                                              {1, uninstall::install_log::private_category, private_file.wstring()}});
        // The uninstaller is a single instance shared by all tests. Its log path and log are set
        // up here, and the path is cleared at the end of each pass.
        auto& uninstaller = uninstall::uninstaller::instance();
        uninstaller.log_path = log_file.wstring();
        uninstaller.log.read(uninstaller.log_path.c_str());

        hm_test::dialog_script script([&](DWORD thread) {
            HWND dialog = wait_for_dialog(thread, hm_test::any_dialog());
            // Posting BM_CLICK keeps the script thread from blocking on the dialog's thread. One
            // click turns the box from its unticked start to ticked.
            if (keep_private)
                PostMessageW(GetDlgItem(dialog, IDC_KEEP_PRIVATE), BM_CLICK, 0, 0);
            press_button(dialog, IDOK);
            HWND box = wait_for_dialog(thread, hm_test::other_than({dialog}));
            press_button(box, IDYES);
            // After Yes the dialog runs the uninstall and ends itself, so the script only waits
            // for it to close.
            wait_until_closed(dialog);
        });
        EXPECT_EQ(show_main_dialog(), uninstall::uninstalled);
        ASSERT_EQ(script.finish(), "");
        // The log itself is removed along with the files it names.
        EXPECT_FALSE(fs::exists(log_file));
        EXPECT_FALSE(fs::exists(program_file));
        EXPECT_EQ(fs::exists(private_file), keep_private);
        uninstaller.log_path.clear();
    }
}

// The hook is called before a box appears (after false) and after it closes. notifications++ == 0
// is true only at the first call before a box, so only the confirmation fails and the error box
// after it is shown.
TEST_F(dialogs, a_failure_inside_the_ok_handler_is_shown_and_ends_the_dialog) {
    // The first notification of a box throws, so the confirmation cannot be
    // asked; the error box that follows is shown as usual.
    int notifications = 0;
    hm::ui::hooks::instance().modal_notify = [&](bool after) {
        if (!after && notifications++ == 0)
            throw std::system_error(ERROR_ACCESS_DENIED, std::system_category());
    };
    bool error_box = false;
    // The only box the script sees after OK is the error box. Pressing its OK lets the failure end
    // the main dialog.
    hm_test::dialog_script script([&](DWORD thread) {
        HWND dialog = wait_for_dialog(thread, hm_test::any_dialog());
        press_button(dialog, IDOK);
        HWND box = wait_for_dialog(thread, hm_test::other_than({dialog}));
        error_box = true;
        press_button(box, IDOK);
        wait_until_closed(dialog);
    });
    EXPECT_EQ(show_main_dialog(), uninstall::failed);
    ASSERT_EQ(script.finish(), "");
    EXPECT_TRUE(error_box);
}

// The icon provider throws while the dialog is being built, so the first dialog the script finds
// is the error box, and the main dialog is never driven.
TEST_F(dialogs, a_failure_while_the_dialog_is_built_is_shown_and_ends_it) {
    hm::ui::set_icon_provider([]() -> HICON { throw std::system_error(ERROR_ACCESS_DENIED, std::system_category()); });
    bool error_box = false;
    hm_test::dialog_script script([&](DWORD thread) {
        HWND box = wait_for_dialog(thread, hm_test::any_dialog());
        error_box = true;
        press_button(box, IDOK);
        // The script waits for the error box to close, so the test thread's checks come after the
        // box is gone.
        wait_until_closed(box);
    });
    EXPECT_EQ(show_main_dialog(), uninstall::failed);
    ASSERT_EQ(script.finish(), "");
    EXPECT_TRUE(error_box);
}

// Answers the whole window's rectangle, frame included, in screen coordinates. It answers all
// zeros when GetWindowRect fails.
RECT screen_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// The About box opened from the system menu: its texts, its place, and each
// way of closing it, after which the main dialog is as it was.
TEST_F(dialogs, about_box_opens_centred_on_the_main_dialog_and_closes_every_way) {
    // Each case closes the About box in one way; after every one, the main dialog must still be
    // enabled and visible.
    struct close_case {
        const char* how;
        void (*close)(HWND about);
    };
    const close_case cases[] = {
        {"OK", [](HWND about) { press_button(about, IDOK); }},
        {"Escape", [](HWND about) { hm_test::press_key_at_focus(about, VK_ESCAPE); }},
        {"close box", [](HWND about) { PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::wstring caption, name, legal;
        RECT main_rect{}, about_rect{};
        HWND owner = nullptr, main_dialog = nullptr;
        bool main_enabled_after = false;
        hm_test::dialog_script script([&](DWORD thread) {
            main_dialog = wait_for_dialog(thread, hm_test::any_dialog());
            main_rect = screen_rect(main_dialog);
            // Posted as the system command that choosing the menu item sends. Posting keeps the
            // script free while the About box's modal loop runs.
            PostMessageW(main_dialog, WM_SYSCOMMAND, IDM_ABOUT_BOX, 0);
            HWND about = wait_for_dialog(thread, hm_test::other_than({main_dialog}));
            caption = text_of(about);
            name = text_of(GetDlgItem(about, IDC_ABOUT_NAME));
            legal = text_of(GetDlgItem(about, IDC_ABOUT_LEGAL));
            about_rect = screen_rect(about);
            // The About box must be owned by the main dialog, whose enabled state is read again
            // once the box has closed.
            owner = GetWindow(about, GW_OWNER);
            c.close(about);
            wait_until_closed(about);
            main_enabled_after = IsWindowEnabled(main_dialog) && IsWindowVisible(main_dialog);
            press_button(main_dialog, IDCANCEL);
        });
        EXPECT_EQ(show_main_dialog(), uninstall::cancelled);
        ASSERT_EQ(script.finish(), "");
        EXPECT_EQ(caption, L"About 'Uninstaller'");
        EXPECT_EQ(name, L"Uninstall 2.04a");
        EXPECT_NE(legal.find(L"Harkmoor"), std::wstring::npos);
        EXPECT_EQ(owner, main_dialog);
        EXPECT_TRUE(main_enabled_after);
        // Halved offsets truncate toward zero: the centres differ by less than a pixel.
        EXPECT_LE(std::abs((main_rect.left + main_rect.right) - (about_rect.left + about_rect.right)), 1);
        // The sums are twice the centres, so no halving is needed. For example, a main dialog from
        // 100 to 301 has a sum of 401, an About box from 150 to 250 has 400, and the difference of
        // 1 passes.
        EXPECT_LE(std::abs((main_rect.top + main_rect.bottom) - (about_rect.top + about_rect.bottom)), 1);
    }
}

// The main dialog is moved almost off the work area, and the About box must then be moved inside
// the work area rather than centred on the dialog.
TEST_F(dialogs, about_box_of_a_main_dialog_at_the_screens_edge_stays_on_screen) {
    RECT about_rect{}, work{};
    hm_test::dialog_script script([&](DWORD thread) {
        HWND dialog = wait_for_dialog(thread, hm_test::any_dialog());
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // rcWork leaves out the taskbar, and MONITOR_DEFAULTTONEAREST always answers a monitor,
        // even for a window mostly off screen.
        GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
        work = monitor.rcWork;
        // Almost off the bottom right corner: the About box, taller than the
        // main dialog, would be centred mostly off screen.
        SetWindowPos(dialog, nullptr, work.right - 60, work.bottom - 30, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PostMessageW(dialog, WM_SYSCOMMAND, IDM_ABOUT_BOX, 0);
        HWND about = wait_for_dialog(thread, hm_test::other_than({dialog}));
        about_rect = screen_rect(about);
        press_button(about, IDOK);
        wait_until_closed(about);
        press_button(dialog, IDCANCEL);
    });
    EXPECT_EQ(show_main_dialog(), uninstall::cancelled);
    ASSERT_EQ(script.finish(), "");
    // All four edges are checked against the work area of the monitor nearest the main dialog.
    EXPECT_LE(about_rect.right, work.right);
    EXPECT_LE(about_rect.bottom, work.bottom);
    EXPECT_GE(about_rect.left, work.left);
    EXPECT_GE(about_rect.top, work.top);
}

}  // namespace
