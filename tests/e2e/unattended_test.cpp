// The real uninstaller run as an administrator's script runs it: with
// "/quiet", "/keep-private" and "/log", read back through its exit code, its
// log and what is left on the disk and in the registry, and watched for any
// window it might show.

#include "support/demo_product.hpp"
#include "support/dialog_driver.hpp"
#include "support/files.hpp"
#include "support/install_log_file.hpp"
#include "support/record.hpp"
#include "support/registry_fixture.hpp"
#include "support/running_uninstaller.hpp"
#include "support/sync_holder.hpp"
#include "support/temp_dir.hpp"
#include "uninstall/install_log.hpp"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

#include <windows.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using install_log = uninstall::install_log;

constexpr DWORD english = 1;
constexpr long initialization_failed = -11;

class unattended : public ::testing::Test {
protected:
    unattended() : product(dir.path(), hm_test::uninstaller_program(), hm_test::demo_options{english}) {}

    // Everything the installer left is where it was, and the product was not asked to unregister.
    void expect_untouched() const {
        for (const auto* list : {&product.files, &product.private_files, &product.folders})
            for (const fs::path& path : *list)
                EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_TRUE(fs::exists(product.log_file));
        EXPECT_TRUE(fs::exists(product.uninstaller));
        EXPECT_TRUE(hm_test::registry_key_exists(hm_test::demo_product::uninstall_key_name));
        EXPECT_TRUE(hm_test::read_record(product.product_record).empty()) << "the product was started";
    }

    // Runs the uninstaller with `arguments` to its end, watching for its
    // windows: there must be none. Its exit code; STILL_ACTIVE when it did
    // not end in time, which a window left waiting for a user would cause.
    long run_quietly(const std::wstring& arguments, hm_test::rights access = hm_test::rights::same) {
        hm_test::running_uninstaller uninstaller(product, access, {}, arguments);
        hm_test::window_watch watch(GetProcessId(uninstaller.process().handle()));
        long exit_code = STILL_ACTIVE;
        try {
            exit_code = uninstaller.wait_for_exit();
        } catch (const std::runtime_error& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_THAT(watch.finish(), ::testing::IsEmpty()) << "windows were shown";
        return exit_code;
    }

    const hm_test::temp_dir dir;
    hm_test::demo_product product;
};

// The text of each line of a run's log, without its time stamp, which is
// checked for its form.
std::vector<std::string> log_lines(const fs::path& log) {
    static const std::regex stamped(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$)");
    std::vector<std::string> lines;
    std::istringstream in(hm_test::read_file(log));
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_TRUE(boost::algorithm::ends_with(line, "\r")) << "not ended by CR LF: " << line;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, stamped)) << "no time stamp: " << line;
        lines.push_back(match.size() > 1 ? match[1].str() : line);
    }
    return lines;
}

struct quiet_case {
    const char* name;
    const wchar_t* arguments;
    bool keep_private;
    const char* product_option;
};

void PrintTo(const quiet_case& c, std::ostream* out) { *out << c.name; }

class quiet_uninstall : public unattended, public ::testing::WithParamInterface<quiet_case> {};

TEST_P(quiet_uninstall, removes_the_product_and_itself_without_a_window) {
    const quiet_case& c = GetParam();

    EXPECT_EQ(run_quietly(c.arguments), 0);

    const hm_test::record seen = hm_test::read_record(product.product_record);
    ASSERT_FALSE(seen.empty()) << "the product was not asked to unregister";
    EXPECT_EQ(seen.at("command_line"), "\"" + hm_test::utf8(product.product_exe.wstring()) + "\"" + c.product_option);
    for (const fs::path& file : product.files)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : product.private_files)
        EXPECT_EQ(fs::exists(file), c.keep_private) << file;
    for (const fs::path& folder : product.folders)
        EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_FALSE(fs::exists(product.log_file));
    EXPECT_FALSE(hm_test::registry_key_exists(hm_test::demo_product::uninstall_key_name));
    EXPECT_TRUE(fs::exists(product.user_file)) << "a file the log does not name was removed";
    EXPECT_TRUE(hm_test::wait_for_self_removal(product));
}

INSTANTIATE_TEST_SUITE_P(
    options, quiet_uninstall,
    ::testing::Values(quiet_case{"quiet", L"/quiet", false, " /unregister /Background"},
                      quiet_case{"S_and_keep_private", L"/S /keep-private", true, " /UnregFileType /Background"}),
    [](const auto& info) { return std::string(info.param.name); });

// What stops a quiet run before it removes anything, and the exit code a
// deployment tool then reads.
enum class obstacle {
    none,
    second_copy,      // another uninstaller holds the application mutex
    product_running,  // a program of the product counts in the instance semaphore
    log_held,         // another program holds the install log without sharing
};

struct refusal_case {
    const char* name;
    const wchar_t* arguments;
    obstacle in_the_way;
    hm_test::rights access;
    long exit_code;
    // In the line of the check that stopped the run, the last before the
    // exit code in the run's log; null for a run that stops before its log
    // is open (and then runs without "/log").
    const char* stopping_check;
};

void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }

class quiet_refusal : public unattended, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(quiet_refusal, removes_nothing_and_says_why_in_its_exit_code) {
    const refusal_case& c = GetParam();
    std::optional<hm_test::sync_holder> holder;
    switch (c.in_the_way) {
    case obstacle::none:
        break;
    case obstacle::second_copy:
        holder.emplace(L"mutex", L"Global\\Brelvane7.{5ead623c-dfcd-474d-8e3c-e6978cac039e}",
                       hm_test::sync_holder::ending::release);
        break;
    case obstacle::product_running:
        holder.emplace(L"instance", L"Brelvane7", hm_test::sync_holder::ending::release);
        break;
    case obstacle::log_held:
        holder.emplace(L"file", product.log_file.wstring(), hm_test::sync_holder::ending::release);
        break;
    }

    const fs::path log = dir / "refused.log";
    std::wstring arguments = c.arguments;
    if (c.stopping_check)
        arguments += L" /log \"" + log.wstring() + L"\"";

    EXPECT_EQ(run_quietly(arguments, c.access), c.exit_code);

    if (holder)
        holder->finish();
    expect_untouched();
    if (!c.stopping_check)
        return;
    const std::vector<std::string> lines = log_lines(log);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[lines.size() - 2], ::testing::StartsWith("check: "));
    EXPECT_THAT(lines[lines.size() - 2], ::testing::HasSubstr(c.stopping_check));
    EXPECT_EQ(lines.back(), "exit code " + std::to_string(c.exit_code));
}

INSTANTIATE_TEST_SUITE_P(
    exit_codes, quiet_refusal,
    ::testing::Values(
        refusal_case{"unknown_option", L"/quiet /verysilent", obstacle::none, hm_test::rights::same, 87, nullptr},
        refusal_case{"log_without_its_file", L"/log /quiet", obstacle::none, hm_test::rights::same, 87, nullptr},
        refusal_case{"log_cannot_be_created", L"/quiet /log C:\\hm-no-such-folder\\run.log", obstacle::none,
                     hm_test::rights::same, ERROR_PATH_NOT_FOUND, nullptr},
        refusal_case{"not_an_administrator", L"/quiet", obstacle::none, hm_test::rights::without_administrators, 740,
                     "administrator rights: missing: You should have Administrator Rights"},
        refusal_case{"second_copy", L"/quiet", obstacle::second_copy, hm_test::rights::same, 1618,
                     "application mutex: held by another copy"},
        refusal_case{"product_running", L"/quiet", obstacle::product_running, hm_test::rights::same, 1603,
                     "product: running"},
        refusal_case{"install_log_unreadable", L"/quiet", obstacle::log_held, hm_test::rights::same, 1603,
                     ": unreadable: "}),
    [](const auto& info) { return std::string(info.param.name); });

// One item of each outcome, carried out quietly with private files kept:
// the log names each, in the order of the removal (last entry first), and
// the items that should have gone and stayed make the run a failure.
TEST_F(unattended, the_log_tells_what_became_of_each_item) {
    const fs::path held = product.files[1];
    const fs::path gone = product.install_dir / "gone.dat";
    const fs::path always = product.install_dir / "always.dat";
    hm_test::write_file(always, "kept whatever happens");
    const fs::path private_file = product.private_files[0];
    hm_test::write_install_log(product.log_file,
                               {{install_log::folder_kind, 0, product.install_dir.wstring()},
                                {install_log::folder_kind, 0, product.uninstall_dir.wstring()},
                                {install_log::folder_kind, 0, product.private_dir.wstring()},
                                {install_log::uninstall_key_kind, 0, L""},
                                {install_log::recorded_kind, 0, L""},
                                {1, 1, L"Brelvane.ini"},
                                {1, 2, always.wstring()},
                                {1, install_log::private_category, private_file.wstring()},
                                {1, 1, gone.wstring()},
                                {1, 1, held.wstring()},
                                {1, 1, product.product_exe.wstring()}});
    hm_test::sync_holder holder(L"file", held.wstring(), hm_test::sync_holder::ending::release);
    const fs::path log = dir / "run log.txt";

    EXPECT_EQ(run_quietly(L"/quiet /keep-private /log \"" + log.wstring() + L"\""), 1603);
    holder.finish();
    EXPECT_TRUE(hm_test::wait_for_self_removal(product));

    const auto u = [](const fs::path& path) { return hm_test::utf8(path.wstring()); };
    const std::vector<std::string> lines = log_lines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(boost::algorithm::starts_with(lines.front(), "start: ")) << lines.front();
    EXPECT_TRUE(boost::algorithm::ends_with(lines.front(), ", options: /quiet /keep-private /log \"" + u(log) + "\""))
        << lines.front();
    const std::vector<std::string> rest(lines.begin() + 1, lines.end());
    EXPECT_THAT(
        rest,
        ::testing::ElementsAre(
            "check: application mutex: taken", "check: UI language: en-US", "check: administrator rights: present",
            "check: product: not running", "check: install log: " + u(product.log_file) + ": read",
            "unregistration: \"" + u(product.product_exe) + "\" ended with exit code 0",
            "file " + u(product.product_exe) + ": removed",
            ::testing::StartsWith("file " + u(held) + ": failed: "),
            "file " + u(gone) + ": not there",
            "file " + u(private_file) + ": kept: private",
            "file " + u(always) + ": kept: never removed",
            "file Brelvane.ini: failed: not a full local path, never touched",
            "entry of kind 6: left alone: recorded only",
            "Uninstall key HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brelvane 7: removed",
            "folder " + u(product.private_dir) + ": kept: folder not empty",
            "folder " + u(product.uninstall_dir) + ": kept: holds the uninstaller, left to the self-removal",
            "folder " + u(product.install_dir) + ": kept: holds the uninstaller, left to the self-removal",
            "self-removal: started",
            "exit code 1603"));
    EXPECT_THAT(rest.at(7), ::testing::EndsWith("(" + std::to_string(ERROR_SHARING_VIOLATION) + ")"));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(always));
    EXPECT_TRUE(fs::exists(private_file));
}

// A log whose run stops at a check still says which check, and how it ended.
TEST_F(unattended, the_log_of_a_refused_run_names_the_check_that_stopped_it) {
    hm_test::sync_holder running_product(L"instance", L"Brelvane7", hm_test::sync_holder::ending::release);
    const fs::path log = dir / "refused.log";

    EXPECT_EQ(run_quietly(L"-S -LOG=\"" + log.wstring() + L"\""), 1603);
    running_product.finish();

    EXPECT_THAT(log_lines(log), ::testing::ElementsAre(::testing::EndsWith("options: /quiet /log \"" +
                                                                           hm_test::utf8(log.wstring()) + "\""),
                                                       "check: application mutex: taken", "check: UI language: en-US",
                                                       "check: administrator rights: present",
                                                       "check: product: running; a quiet run does not wait for it",
                                                       "exit code 1603"));
    expect_untouched();
}

// The elevated uninstaller writes its log where the command line says, so a
// name that a standard user linked to another file must not lead there.
TEST_F(unattended, a_log_name_that_is_a_hard_link_is_refused_and_its_file_left_unchanged) {
    const fs::path victim = dir / "victim.txt";
    const std::string content = "a file of someone else's\r\n";
    hm_test::write_file(victim, content);
    const fs::path log = dir / "linked.log";
    ASSERT_TRUE(CreateHardLinkW(log.c_str(), victim.c_str(), nullptr)) << GetLastError();

    EXPECT_EQ(run_quietly(L"/quiet /log \"" + log.wstring() + L"\""), ERROR_CANT_ACCESS_FILE);

    EXPECT_EQ(hm_test::read_file(victim), content);
    expect_untouched();
}

// "/?" and a command line that is not understood, with a user at the screen:
// one box that lists the options, then the end, with nothing touched.
struct box_case {
    const char* name;
    const wchar_t* arguments;
    const wchar_t* named;  // in the box's text besides the options
};

void PrintTo(const box_case& c, std::ostream* out) { *out << c.name; }

class options_box : public unattended, public ::testing::WithParamInterface<box_case> {};

TEST_P(options_box, lists_the_options_and_changes_nothing) {
    const box_case& c = GetParam();
    hm_test::running_uninstaller uninstaller(product, hm_test::rights::same, {}, c.arguments);

    const HWND box = uninstaller.message_box(IDOK);
    const std::wstring text = hm_test::message_box_text(box);
    for (const wchar_t* expected : {c.named, L"/quiet", L"/keep-private", L"/log FILE", L"1618"})
        EXPECT_NE(text.find(expected), std::wstring::npos) << hm_test::utf8(expected);
    hm_test::press_button(box, IDOK);

    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    expect_untouched();
}

INSTANTIATE_TEST_SUITE_P(command_lines, options_box,
                         ::testing::Values(box_case{"help", L"/?", L"/help"},
                                           box_case{"unknown_option", L"/keep-private /bogus", L"/bogus"},
                                           box_case{"log_without_its_file", L"/log", L"Not understood: /log"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With a user at the screen, "/keep-private" ticks the box, which the user
// may still change, and the log follows the run to the user's Cancel.
TEST_F(unattended, with_a_user_keep_private_ticks_the_box_and_the_log_ends_at_cancel) {
    const fs::path log = dir / "cancelled.log";
    hm_test::running_uninstaller uninstaller(product, hm_test::rights::same, {},
                                             L"/keep-private /log \"" + log.wstring() + L"\"");

    const HWND dialog = uninstaller.main_dialog();
    EXPECT_EQ(SendMessageW(GetDlgItem(dialog, IDC_KEEP_PRIVATE), BM_GETCHECK, 0, 0), BST_CHECKED);
    hm_test::press_button(dialog, IDCANCEL);

    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    expect_untouched();
    const std::vector<std::string> lines = log_lines(log);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_THAT(lines.front(),
                ::testing::EndsWith("options: /keep-private /log \"" + hm_test::utf8(log.wstring()) + "\""));
    EXPECT_THAT(std::vector<std::string>(lines.end() - 2, lines.end()),
                ::testing::ElementsAre("stopped: cancelled by the user", "exit code 0"));
}

// Under "/quiet" not even the start-up before the entry point may show a
// box: here it fails because the program's manifest no longer asks for
// Common Controls 6. A box would keep the program waiting for a user.
TEST(unattended_start_up, a_quiet_run_whose_start_up_fails_ends_without_a_box) {
    const hm_test::temp_dir folder;
    const fs::path program = folder / "uninstall.exe";
    ASSERT_TRUE(CopyFileW(hm_test::uninstaller_program().c_str(), program.c_str(), TRUE));
    const std::string stripped =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"/>\n";
    const HANDLE update = BeginUpdateResourceW(program.c_str(), FALSE);
    ASSERT_TRUE(update);
    const BOOL updated = UpdateResourceW(update, RT_MANIFEST, MAKEINTRESOURCEW(1),
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                         const_cast<char*>(stripped.data()), static_cast<DWORD>(stripped.size()));
    ASSERT_TRUE(EndUpdateResourceW(update, !updated) && updated);

    hm_test::child_process quiet(program, L"/quiet");
    hm_test::window_watch watch(GetProcessId(quiet.handle()));
    EXPECT_EQ(static_cast<long>(quiet.wait()), initialization_failed);
    EXPECT_THAT(watch.finish(), ::testing::IsEmpty()) << "windows were shown";
}

}  // namespace
