// The uninstaller's self-removal from the outside: host programs stand in for
// the uninstaller at its end, carrying either the real self-removal program
// or a probe that records what it was handed. Each runs with a temporary
// folder of its own (TMP and TEMP, which the self-removal program inherits).

#include "hm/application_id.hpp"
#include "support/files.hpp"
#include "support/handle.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/record.hpp"
#include "support/temp_dir.hpp"
#include "uninstall/self_removal_record.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using clock_type = std::chrono::steady_clock;

// Bounds for what happens after a process has ended; the self-removal
// program alone may retry a deletion for ten seconds.
constexpr auto removal_bound = std::chrono::seconds(30);
constexpr auto poll_interval = std::chrono::milliseconds(20);

// Polls until `done` holds; false once the bound has passed.
bool eventually(const std::function<bool()>& done, clock_type::duration bound = removal_bound) {
    const auto end = clock_type::now() + bound;
    for (;;) {
        if (done())
            return true;
        if (clock_type::now() > end)
            return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

std::vector<std::string> temp_programs_in(const fs::path& folder) {
    std::vector<std::string> names;
    const std::regex model("hm-[0-9a-f]{5}\\.tmp");
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, model))
            names.push_back(name);
    }
    return names;
}

class scoped_environment {
public:
    scoped_environment(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t buffer[32768];
        const DWORD n = GetEnvironmentVariableW(name, buffer, 32768);
        if (n > 0 && n < 32768)
            saved_ = std::wstring(buffer, n);
        SetEnvironmentVariableW(name, value.c_str());
    }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;
    ~scoped_environment() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }

private:
    const wchar_t* name_;
    std::optional<std::wstring> saved_;
};

// A temporary folder of the test's own for everything started meanwhile.
class self_removal : public testing::Test {
protected:
    self_removal() { fs::create_directories(temp); }

    hm_test::temp_dir dir;
    const fs::path temp = (dir / "temp").make_preferred();
    scoped_environment tmp{L"TMP", temp.wstring()};
    scoped_environment temp_variable{L"TEMP", temp.wstring()};
};

// The uninstaller's file in C:\...\P\B\U, two levels to remove: U and B go,
// P stays, and in the end the self-removal program is gone as well.
TEST_F(self_removal, removes_the_uninstaller_its_counted_folders_and_itself) {
    const fs::path folder = (dir / "P" / "B" / "U").make_preferred();
    fs::create_directories(folder);
    const fs::path host = folder / "uninstall.exe";
    fs::copy_file(hm_test::helper_program("self_removal_host.exe"), host);

    hm_test::child_process uninstaller(host, L"2");
    ASSERT_EQ(uninstaller.wait(), 1u) << "the self-removal did not start";
    const auto ended = clock_type::now();

    ASSERT_TRUE(eventually([&] { return !fs::exists(host); })) << "the uninstaller's file stayed";
    const auto file_gone = clock_type::now();
    EXPECT_TRUE(eventually([&] { return !fs::exists(dir / "P" / "B"); })) << "the counted folders stayed";
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(dir / "P")) << "a third level was removed";
    EXPECT_TRUE(eventually([&] { return temp_programs_in(temp).empty(); }))
        << "the self-removal program's file was left: " << testing::PrintToString(temp_programs_in(temp));

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(file_gone - ended).count();
    std::cout << "the uninstaller's file was gone " << ms << " ms after its process ended\n";
    RecordProperty("file_gone_after_exit_ms", static_cast<int>(ms));
}

// What the probe recorded, once it has ended and its file can go.
hm_test::record probe_findings(const fs::path& record_file, const fs::path& temp) {
    const hm_test::record found = hm_test::read_record(record_file);
    eventually([&] {
        for (const std::string& name : temp_programs_in(temp)) {
            boost::system::error_code ignored;
            fs::remove(temp / name, ignored);
        }
        return temp_programs_in(temp).empty();
    });
    return found;
}

// Another process holds the mapping numbered 0 and the event: the record
// goes under number 1, and the start waits until the event is given up.
TEST_F(self_removal, takes_the_next_free_mapping_and_waits_for_the_event) {
    const fs::path record_file = dir / "probe.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());
    const hm_test::unique_handle taken_mapping(CreateFileMappingW(
        INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 528, L"HmUninstallFileMappingObject0"));
    ASSERT_TRUE(taken_mapping);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a self-removal is still running";
    std::optional<hm_test::unique_handle> held_event(CreateEventW(nullptr, TRUE, FALSE, L"HmDelExeEvent"));
    ASSERT_TRUE(*held_event);

    const fs::path host = hm_test::helper_program("self_removal_probe_host.exe");
    hm_test::child_process uninstaller(host, L"-1");

    // The record is published before the event is taken, so it can be read
    // while the host waits.
    hm_test::unique_handle published;
    ASSERT_TRUE(eventually([&] {
        *published.out() = OpenFileMappingW(FILE_MAP_READ, FALSE, L"HmUninstallFileMappingObject1");
        return bool(published);
    })) << "no record under the next number";
    const void* view = MapViewOfFile(published.get(), FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    uninstall::self_removal_record record;
    std::memcpy(&record, view, sizeof record);
    UnmapViewOfFile(view);
    EXPECT_EQ(record.dir_levels, -1);
    EXPECT_EQ(fs::path(record.exe_path), fs::path(host.wstring().substr(4))) << "the host's own path, without \\\\?\\";

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(WaitForSingleObject(uninstaller.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the host did not wait for the event";
    EXPECT_FALSE(fs::exists(record_file)) << "the program was started while another process held the event";

    held_event.reset();
    EXPECT_EQ(uninstaller.wait(), 1u);
    hm_test::record found = probe_findings(record_file, temp);

    const std::string program = found["module_path"];
    EXPECT_TRUE(std::regex_match(program, std::regex(".*\\\\hm-[0-9a-f]{5}\\.tmp"))) << program;
    EXPECT_EQ(fs::path(program).parent_path(), temp);
    EXPECT_EQ(found["command_line"], "\"" + program + "\" HmUninstallFileMappingObject1");
    EXPECT_EQ(fs::path(found["current_directory"]), temp);
    EXPECT_EQ(found["mapping_found"], "1");
    EXPECT_EQ(found["process_id"], std::to_string(GetProcessId(uninstaller.handle())))
        << "the inherited handle does not name the host";
    EXPECT_EQ(found["exe_path"], hm_test::utf8(record.exe_path));
    EXPECT_EQ(found["exe_path_terminated"], "1");
    EXPECT_EQ(found["dir_levels"], "-1");
}

// The longest own path that the record can carry arrives whole, with the
// field's last unit still the terminator.
TEST_F(self_removal, hands_on_an_own_path_that_fills_the_field) {
    const std::size_t longest = uninstall::self_removal_record::path_capacity - 1;
    const std::wstring base = dir.path().wstring() + L"\\";
    const std::wstring file_name = L"uninstall.exe";
    ASSERT_LT(base.size() + file_name.size() + 1, longest);
    const fs::path folder = base + std::wstring(longest - base.size() - file_name.size() - 1, L'f');
    const fs::path host = folder / file_name;
    ASSERT_EQ(host.wstring().size(), longest);
    fs::create_directories(folder);
    fs::copy_file(hm_test::helper_program("self_removal_probe_host.exe"), host);
    const fs::path record_file = dir / "probe.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());

    hm_test::child_process uninstaller(host, L"0");
    EXPECT_EQ(uninstaller.wait(), 1u);

    hm_test::record found = probe_findings(record_file, temp);
    EXPECT_EQ(found["exe_path"], hm_test::utf8(host.wstring()));
    EXPECT_EQ(found["exe_path_terminated"], "1");
    EXPECT_EQ(found["dir_levels"], "0");
}

// A self-removal program that ends without taking over must not leave the
// uninstaller waiting for ever.
TEST_F(self_removal, fails_when_the_program_ends_without_setting_the_event) {
    const fs::path record_file = dir / "probe.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());
    const scoped_environment probe_ending(L"HM_PROBE_ENDING", L"die");

    hm_test::child_process uninstaller(hm_test::helper_program("self_removal_probe_host.exe"), L"2");
    EXPECT_EQ(uninstaller.wait(), 2u);

    hm_test::record found = probe_findings(record_file, temp);
    EXPECT_EQ(found["mapping_found"], "1") << "the program did run";
    EXPECT_EQ(found["dir_levels"], "2");
}

// This test program carries no resource 260/131.
TEST_F(self_removal, fails_without_the_program_resource_and_writes_nothing) {
    hm::application_id() = L"hm-test-self-removal";
    uninstall::uninstaller& uninstaller = uninstall::uninstaller::instance();

    EXPECT_FALSE(uninstaller.remove_self());

    EXPECT_TRUE(fs::is_empty(temp)) << "something was written to the temporary folder";
    hm_test::unique_handle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, L"HmUninstallFileMappingObject0"));
    EXPECT_FALSE(mapping) << "a record was published";
}

}  // namespace
