// The uninstaller's own entry point (uninstall/main.cpp), built into hosts
// that carry the probe in place of the self-removal program: a self-removal
// starts after a finished uninstall and after no other end of the main
// dialog. The probe writes its record before it lets the host go, so a
// self-removal that started has left the record by the time the host exits.
// Each host runs as "uninstall.exe" from a folder of the case's own, with no
// install log beside it and no product registered: a confirmed run removes
// nothing, yet it is a finished uninstall.

#include "resources/resource_ids.hpp"
#include "support/demo_product.hpp"
#include "support/dialog_driver.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/record.hpp"
#include "support/registry_fixture.hpp"
#include "support/self_removal_residue.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

#include <windows.h>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// The probe ends right after it has let the host go; until then its file
// and folder cannot be removed.
constexpr DWORD probe_end_timeout_ms = 30 * 1000;

// What the user meets, and does.
enum class user {
    confirms,          // OK on the main dialog, then Yes
    cancels,           // Cancel on the main dialog
    sees_no_window,    // the main dialog cannot be made, and nothing is shown
    closes_error_box,  // OK on the box that tells why the dialog could not be built
};

void act(const hm_test::child_process& host, user does) {
    switch (does) {
    case user::confirms: {
        hm_test::press_button(hm_test::wait_for_dialog(host, hm_test::with_control(IDC_KEEP_PRIVATE)), IDOK);
        const HWND question = hm_test::wait_for_dialog(host, hm_test::message_box_with(IDYES, IDC_KEEP_PRIVATE));
        hm_test::press_button(question, IDYES);
        break;
    }
    case user::cancels:
        hm_test::press_button(hm_test::wait_for_dialog(host, hm_test::with_control(IDC_KEEP_PRIVATE)), IDCANCEL);
        break;
    case user::sees_no_window:
        // A window would keep the host running past the wait for its end.
        break;
    case user::closes_error_box: {
        const HWND box = hm_test::wait_for_dialog(host, hm_test::message_box_with(IDOK, IDC_KEEP_PRIVATE));
        // The box comes while the dialog is being built, before it is shown;
        // a main dialog on screen would mean the failure came some other way.
        for (const HWND dialog : hm_test::thread_dialogs(host.main_thread_id()))
            EXPECT_EQ(GetDlgItem(dialog, IDC_KEEP_PRIVATE), nullptr) << "the main dialog was shown";
        hm_test::press_button(box, IDOK);
        break;
    }
    }
}

std::string printed(const std::vector<fs::path>& paths) {
    std::string text;
    for (const fs::path& path : paths)
        text += " " + path.string();
    return text.empty() ? " nothing" : text;
}

// Removes what the probe leaves on purpose (its file and private folder in
// the system's temporary folder), once it has ended; false when something
// is still there when the time is up.
bool remove_probe_leftovers(const hm_test::self_removal_residue& residue) {
    const ULONGLONG deadline = GetTickCount64() + probe_end_timeout_ms;
    for (;;) {
        for (const fs::path& entry : residue.entries()) {
            boost::system::error_code ignored;
            fs::remove_all(entry, ignored);
        }
        if (residue.entries().empty())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(50);
    }
}

TEST(entry_point, starts_the_self_removal_only_after_a_finished_uninstall) {
    // A registered product would be unregistered, and its log carried out.
    ASSERT_FALSE(hm_test::registry_key_exists(hm_test::demo_product::uninstall_key_name));
    ASSERT_FALSE(hm_test::registry_key_exists(hm_test::demo_product::maker_key_name));

    // The hosts (tests/CMakeLists.txt): entry_point_host has all of the
    // uninstaller's resources, the others leave out its dialog templates or
    // carry a status text that the dialog cannot format.
    const struct {
        const char* name;
        const char* host;
        user does;
        bool self_removal;
    } cases[] = {
        {"a confirmed uninstall", "entry_point_host.exe", user::confirms, true},
        {"Cancel", "entry_point_host.exe", user::cancels, false},
        {"no template for the main dialog", "entry_point_host_without_main_dialog.exe", user::sees_no_window, false},
        {"a failure while the dialog is built", "entry_point_host_with_a_malformed_text.exe",
         user::closes_error_box, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::temp_dir case_dir;
        const fs::path uninstaller = case_dir / "uninstall.exe";
        fs::copy_file(hm_test::helper_program(c.host), uninstaller);
        const fs::path record_file = case_dir / "probe.txt";
        const fs::path user_temp = (case_dir / "temp").make_preferred();
        fs::create_directories(user_temp);
        const hm_test::self_removal_residue residue(user_temp);

        long exit_code = -1;
        {
            hm_test::child_process host(uninstaller, L"", hm_test::rights::same,
                                        {{L"HM_PROBE_RECORD", record_file.wstring()},
                                         {L"TMP", user_temp.wstring()},
                                         {L"TEMP", user_temp.wstring()}});
            act(host, c.does);
            exit_code = static_cast<long>(host.wait());
        }

        EXPECT_EQ(exit_code, 0);
        const hm_test::record found = hm_test::read_record(record_file);
        if (c.self_removal) {
            ASSERT_FALSE(found.empty()) << "no self-removal was started";
            EXPECT_TRUE(boost::algorithm::iequals(found.at("exe_path"), hm_test::utf8(uninstaller.wstring())))
                << "the record names " << found.at("exe_path");
            EXPECT_TRUE(remove_probe_leftovers(residue)) << "left behind:" << printed(residue.entries());
        } else {
            EXPECT_TRUE(found.empty()) << "a self-removal was started";
            EXPECT_TRUE(fs::exists(uninstaller));
            const std::vector<fs::path> left = residue.entries();
            EXPECT_TRUE(left.empty()) << "new in a temporary folder:" << printed(left);
            // Whatever a wrongly started probe left would stay for the next case.
            remove_probe_leftovers(residue);
        }
    }
}

}  // namespace
