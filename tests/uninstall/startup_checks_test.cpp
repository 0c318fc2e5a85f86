#include "support/files.hpp"
#include "support/helper_program.hpp"
#include "support/install_log_file.hpp"
#include "support/process.hpp"
#include "support/record.hpp"
#include "support/registry_fixture.hpp"
#include "support/sync_holder.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The start-up checks where the real program cannot be led: a box that the
// system refuses to show, and where the install log is looked for. Each case
// runs the checks in a helper program, since they change the process for
// good (mutex, language, the parsed log). The end-to-end tests cover the
// boxes that a user answers.

namespace {

namespace fs = boost::filesystem;

const wchar_t uninstall_key_name[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brelvane 7";

hm_test::record run_checks(const hm_test::temp_dir& dir, const std::wstring& options = L"") {
    const fs::path record = dir / "checks.txt";
    const DWORD exit_code = hm_test::run_program(hm_test::helper_program("run_startup_checks.exe"),
                                                 L"\"" + record.wstring() + L"\" " + options);
    EXPECT_EQ(exit_code, 0u);
    return hm_test::read_record(record);
}

// Retry and Cancel wait for the user only; a box that cannot be shown must
// not be taken for Retry, or the checks would ask again for ever.
TEST(startup_checks, a_box_that_cannot_be_shown_while_the_product_runs_counts_as_cancel) {
    const hm_test::temp_dir dir;
    hm_test::sync_holder product(L"instance", L"Brelvane7", hm_test::sync_holder::ending::release);

    const hm_test::record outcome = run_checks(dir, L"unshowable_boxes");

    product.finish();
    ASSERT_FALSE(outcome.empty()) << "the checks did not come back";
    EXPECT_EQ(outcome.at("answer"), "0");
    EXPECT_EQ(outcome.at("mutex_owned"), "1");
    EXPECT_EQ(outcome.at("log_path"), "");
}

TEST(startup_checks, read_the_log_that_the_uninstall_key_points_to_and_go_on_without_one) {
    const struct {
        const char* name;
        bool key;
        bool log;
        int entries;
    } cases[] = {{"no Uninstall key", false, false, 0},
                 {"a key whose folder holds no log", true, false, 0},
                 {"a log beside the registered uninstaller", true, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::temp_dir dir;
        const fs::path log_file = dir / "Uninstall.ulog";
        if (c.log)
            hm_test::write_install_log(log_file, {{0, 0, (dir / "app").wstring()}, {1, 0, (dir / "app" / "a.dll").wstring()}});
        std::optional<hm_test::registry_key> key;
        if (c.key) {
            key.emplace(uninstall_key_name);
            key->set_string(L"UninstallString", (dir / "uninstall.exe").wstring());
        }

        const hm_test::record outcome = run_checks(dir);

        ASSERT_FALSE(outcome.empty()) << "the checks did not come back";
        EXPECT_EQ(outcome.at("answer"), "1");
        EXPECT_EQ(outcome.at("mutex_owned"), "1");
        EXPECT_EQ(outcome.at("log_path"), c.log ? hm_test::utf8(log_file.wstring()) : "");
        EXPECT_EQ(outcome.at("log_entries"), std::to_string(c.entries));
    }
}

}  // namespace
