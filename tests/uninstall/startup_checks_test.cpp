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
// system refuses to show, where the install log is looked for, and users of
// every language. Each case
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

enum class log_file { none, two_entries, empty, stops_at_a_bad_line, held_without_sharing };

// Only a log that is there and cannot be read stops the checks: the run
// would otherwise unregister the product and remove the uninstaller while
// everything the log names stays. Its box cannot be shown here; the
// end-to-end tests answer it.
TEST(startup_checks, read_the_log_that_the_uninstall_key_points_to_and_go_on_without_one) {
    const struct {
        const char* name;
        bool key;
        log_file log;
        bool answer;
        int entries;
    } cases[] = {{"no Uninstall key", false, log_file::none, true, 0},
                 {"a key whose folder holds no log", true, log_file::none, true, 0},
                 {"a log beside the registered uninstaller", true, log_file::two_entries, true, 2},
                 {"an empty log", true, log_file::empty, true, 0},
                 {"a log that stops at a line that does not fit", true, log_file::stops_at_a_bad_line, true, 1},
                 {"a log that another program holds without sharing", true, log_file::held_without_sharing, false,
                  0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::temp_dir dir;
        const fs::path log_path = dir / "Uninstall.ulog";
        const hm_test::log_item folder{0, 0, (dir / "app").wstring()};
        const hm_test::log_item file{1, 0, (dir / "app" / "a.dll").wstring()};
        const hm_test::log_item kind_8{8, 0, (dir / "app" / "b.dll").wstring()};
        switch (c.log) {
        case log_file::none:
            break;
        case log_file::empty:
            hm_test::write_file(log_path, "");
            break;
        case log_file::stops_at_a_bad_line:
            hm_test::write_install_log(log_path, {folder, kind_8, file});
            break;
        default:
            hm_test::write_install_log(log_path, {folder, file});
        }
        std::optional<hm_test::registry_key> key;
        if (c.key) {
            key.emplace(uninstall_key_name);
            key->set_string(L"UninstallString", (dir / "uninstall.exe").wstring());
        }
        std::optional<hm_test::sync_holder> holder;
        if (c.log == log_file::held_without_sharing)
            holder.emplace(L"file", log_path.wstring(), hm_test::sync_holder::ending::release);

        const hm_test::record outcome = run_checks(dir, holder ? L"unshowable_boxes" : L"");

        if (holder)
            holder->finish();
        ASSERT_FALSE(outcome.empty()) << "the checks did not come back";
        EXPECT_EQ(outcome.at("answer"), c.answer ? "1" : "0");
        EXPECT_EQ(outcome.at("mutex_owned"), "1");
        EXPECT_EQ(outcome.at("log_path"), c.log == log_file::none ? "" : hm_test::utf8(log_path.wstring()));
        EXPECT_EQ(outcome.at("log_entries"), std::to_string(c.entries));
    }
}

// A user of each language the uninstaller knows, with no language recorded
// by the product: the checks choose the user's language when it has a
// translated table, and English for every other language, of the table or
// not; the uninstaller's name, which starts every caption, says which.
TEST(startup_checks, choose_the_users_language_when_it_is_translated_and_english_otherwise) {
    constexpr int english = 1;
    const struct {
        const char* name;
        const wchar_t* user;  // LANGID
        int language;
        const char* uninstaller_name;  // UTF-8
    } cases[] = {
        {"French", L"040C", 0, "D\xC3\xA9sinstalleur"},
        {"English", L"0409", english, "Uninstaller"},
        {"German", L"0407", 2, "Deinstallierer"},
        {"Spanish", L"0C0A", 3, "Desinstalar"},
        {"Portuguese", L"0816", 4, "Desinstalar"},
        {"Turkish", L"041F", 7, "Kald\xC4\xB1r"},
        {"Romanian", L"0418", 9, "Dezinstaleaza"},
        {"Italian", L"0410", 11, "Disinstallazione"},
        // Supported, but without a translated table.
        {"Dutch", L"0413", english, "Uninstaller"},
        {"Chinese", L"0804", english, "Uninstaller"},
        {"Greek", L"0408", english, "Uninstaller"},
        {"Polish", L"0415", english, "Uninstaller"},
        {"Hebrew", L"040D", english, "Uninstaller"},
        {"Vietnamese", L"042A", english, "Uninstaller"},
        {"Hungarian", L"040E", english, "Uninstaller"},
        // Languages of the table that the uninstaller does not support.
        {"Danish", L"0406", english, "Uninstaller"},
        {"Bulgarian", L"0402", english, "Uninstaller"},
        {"Czech", L"0405", english, "Uninstaller"},
        {"Norwegian", L"0414", english, "Uninstaller"},
        {"Japanese", L"0411", english, "Uninstaller"},
        // Not in the table at all.
        {"Russian", L"0419", english, "Uninstaller"},
    };
    ASSERT_FALSE(hm_test::registry_key_exists(uninstall_key_name)) << "a language recorded by the product would win";
    const hm_test::temp_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::record outcome = run_checks(dir, std::wstring(L"user=") + c.user);
        ASSERT_FALSE(outcome.empty()) << "the checks did not come back";
        EXPECT_EQ(outcome.at("answer"), "1");
        EXPECT_EQ(outcome.at("language"), std::to_string(c.language));
        EXPECT_EQ(outcome.at("uninstaller_name"), c.uninstaller_name);
    }
}

}  // namespace
