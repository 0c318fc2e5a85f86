// The uninstaller's self-removal from the outside: host programs stand in for
// the uninstaller at its end, carrying the real self-removal program, its
// test build (whose command processor the test chooses) or a probe that
// records what it was handed. Each runs with a user's temporary folder of
// its own (TMP and TEMP, which the self-removal program inherits); the
// program itself goes into a private folder in the system's temporary folder.

#include "hm/application_id.hpp"
#include "hm/fs/temp_path.hpp"
#include "support/directory_link.hpp"
#include "support/files.hpp"
#include "support/handle.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/published_record.hpp"
#include "support/record.hpp"
#include "support/self_removal_residue.hpp"
#include "support/temp_dir.hpp"
#include "support/wine.hpp"
#include "uninstall/scoped_handle.hpp"
#include "uninstall/self_removal_arguments.hpp"
#include "uninstall/self_removal_record.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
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

// A program names itself without the "\\?\" that the tests put in front of
// their own folder when it lies outside every drive.
fs::path as_named_by_itself(const fs::path& program) {
    const std::wstring text = program.wstring();
    return text.compare(0, 4, L"\\\\?\\") == 0 ? fs::path(text.substr(4)) : program;
}

// Names of one file: the system answers a path in the case of the
// directory entries, not always in the case it was given.
bool same_path(const fs::path& a, const fs::path& b) {
    return boost::algorithm::iequals(a.wstring(), b.wstring());
}

std::string printed(const std::vector<fs::path>& paths) {
    std::string text;
    for (const fs::path& path : paths)
        text += " " + path.string();
    return text.empty() ? " nothing" : text;
}

// A user's temporary folder of the test's own for everything started
// meanwhile, and what self-removals leave in it or in the system's.
class self_removal : public testing::Test {
protected:
    self_removal() { fs::create_directories(temp); }

    // A copy of the helper program `host` as the uninstaller in `folder`.
    fs::path install(const char* host, const fs::path& folder) const {
        fs::create_directories(folder);
        const fs::path uninstaller = folder / "uninstall.exe";
        fs::copy_file(hm_test::helper_program(host), uninstaller);
        return uninstaller;
    }

    // The one folder that the self-removal made and left.
    fs::path private_folder() const {
        const std::vector<fs::path> left = residue.entries();
        if (left.size() != 1 || !fs::is_directory(left.front()))
            throw std::runtime_error("not one private folder but" + printed(left));
        return left.front();
    }

    // Removes what a self-removal left on purpose (the probe and the test
    // build leave their file and folder), once their processes have ended.
    void remove_leftovers() const {
        eventually([&] {
            for (const fs::path& entry : residue.entries()) {
                boost::system::error_code ignored;
                fs::remove_all(entry, ignored);
            }
            return residue.entries().empty();
        });
    }

    // What the probe recorded, once it has ended and its file can go.
    hm_test::record probe_findings(const fs::path& record_file) const {
        const hm_test::record found = hm_test::read_record(record_file);
        remove_leftovers();
        return found;
    }

    hm_test::temp_dir dir;
    const fs::path temp = (dir / "temp").make_preferred();
    scoped_environment tmp{L"TMP", temp.wstring()};
    scoped_environment temp_variable{L"TEMP", temp.wstring()};
    const fs::path system_temp = hm::fs::system_temp_dir();
    const fs::path system_folder = hm_test::system_folder();
    const hm_test::self_removal_residue residue{temp};
};

// The uninstaller's file in C:\...\P\B\U, two levels to remove: U and B go,
// P stays, and in the end the self-removal program and its folder are gone
// as well.
TEST_F(self_removal, removes_the_uninstaller_its_counted_folders_and_itself) {
    const fs::path folder = (dir / "P" / "B" / "U").make_preferred();
    const fs::path host = install("self_removal_host.exe", folder);

    hm_test::child_process uninstaller(host, L"2");
    ASSERT_EQ(uninstaller.wait(), 1u) << "the self-removal did not start";
    const auto ended = clock_type::now();

    ASSERT_TRUE(eventually([&] { return !fs::exists(host); })) << "the uninstaller's file stayed";
    const auto file_gone = clock_type::now();
    EXPECT_TRUE(eventually([&] { return !fs::exists(dir / "P" / "B"); })) << "the counted folders stayed";
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(dir / "P")) << "a third level was removed";
    EXPECT_TRUE(eventually([&] { return residue.entries().empty(); }))
        << "left behind:" << printed(residue.entries());

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(file_gone - ended).count();
    std::cout << "the uninstaller's file was gone " << ms << " ms after its process ended\n";
    RecordProperty("file_gone_after_exit_ms", static_cast<int>(ms));
}

// The program learns the values of the record's mapping and of the event
// from its command line, and inherits those two and the record's process
// handle alone: the host's own inheritable handle stays with the host.
TEST_F(self_removal, hands_the_record_down_through_inherited_handles_alone) {
    const fs::path record_file = dir / "probe.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());

    const fs::path host = hm_test::helper_program("self_removal_probe_host.exe");
    hm_test::child_process uninstaller(host, L"-1");
    EXPECT_EQ(uninstaller.wait(), 1u);
    hm_test::record found = probe_findings(record_file);

    const std::string program = found["module_path"];
    EXPECT_TRUE(std::regex_match(program, std::regex(".*\\\\hm-[0-9a-f]{8}\\\\hm-[0-9a-f]{5}\\.tmp"))) << program;
    EXPECT_TRUE(same_path(fs::path(program).parent_path().parent_path(), system_temp)) << program;
    const std::string command_line = found["command_line"];
    EXPECT_TRUE(boost::algorithm::istarts_with(command_line, "\"" + program + "\" ")) << command_line;
    EXPECT_TRUE(std::regex_match(command_line.substr(std::min(command_line.size(), program.size() + 3)),
                                 std::regex("[1-9][0-9]* [1-9][0-9]*")))
        << "not the values of two handles: " << command_line;
    EXPECT_TRUE(same_path(found["current_directory"], system_folder))
        << "the elevated program would look for what it loads where users may write";
    EXPECT_EQ(found["mapping_found"], "1");
    EXPECT_EQ(found["event_found"], "1");
    EXPECT_EQ(found["stray_inherited"], "0") << "the program inherited a handle that was not meant for it";
    EXPECT_EQ(found["process_id"], std::to_string(GetProcessId(uninstaller.handle())))
        << "the inherited handle does not name the host";
    EXPECT_EQ(fs::path(found["exe_path"]), as_named_by_itself(host));
    EXPECT_EQ(found["exe_path_terminated"], "1");
    EXPECT_EQ(found["dir_levels"], "-1");
}

// The entries of a file's or folder's access list as read back.
struct access_entry {
    std::string sid;
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    bool operator<(const access_entry& other) const { return sid < other.sid; }
};

struct access_list {
    bool is_protected = false;
    std::string owner;
    std::set<access_entry> entries;
};

std::string sid_text(PSID sid) {
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return "?";
    const std::string result = hm_test::utf8(text);
    LocalFree(text);
    return result;
}

access_list read_access_list(const fs::path& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD error = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                                              nullptr, &dacl, nullptr, &sd);
    if (error != ERROR_SUCCESS)
        throw std::runtime_error("GetNamedSecurityInfoW failed with error " + std::to_string(error));
    access_list list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(sd, &control, &revision);
    list.is_protected = (control & SE_DACL_PROTECTED) != 0;
    list.owner = sid_text(owner);
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
        list.entries.insert({sid_text(const_cast<DWORD*>(&allowed->SidStart)), allowed->Header.AceType,
                             allowed->Header.AceFlags, allowed->Mask});
    }
    LocalFree(sd);
    return list;
}

const char system_sid[] = "S-1-5-18";
const char administrators_sid[] = "S-1-5-32-544";

// The program runs from a folder of its own in the system's temporary
// folder that only SYSTEM and Administrators may enter; the user's
// temporary folder is not touched.
TEST_F(self_removal, starts_the_program_from_a_private_folder_of_the_system_temporary_folder) {
    const fs::path record_file = dir / "probe.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());

    hm_test::child_process uninstaller(hm_test::helper_program("self_removal_probe_host.exe"), L"0");
    EXPECT_EQ(uninstaller.wait(), 1u);

    const fs::path program = hm_test::read_record(record_file)["module_path"];
    const fs::path folder = program.parent_path();
    EXPECT_TRUE(fs::equivalent(folder.parent_path(), system_temp)) << folder;
    EXPECT_TRUE(fs::is_empty(temp)) << "something was written to the user's temporary folder";

    const access_list folder_access = read_access_list(folder);
    if (hm_test::wine::keeps_access_lists_as_mode_bits()) {
        // What Wine keeps: nobody but SYSTEM and the owner is let in.
        for (const access_entry& entry : folder_access.entries) {
            EXPECT_EQ(entry.type, ACCESS_ALLOWED_ACE_TYPE) << entry.sid;
            EXPECT_TRUE(entry.sid == system_sid || entry.sid == administrators_sid || entry.sid == folder_access.owner)
                << entry.sid << " may enter the folder";
        }
        std::cout << "Wine keeps of the private folder's access list: owner " << folder_access.owner << ", "
                  << (folder_access.is_protected ? "protected" : "not protected");
        for (const access_entry& entry : folder_access.entries)
            std::cout << ", " << entry.sid << " mask 0x" << std::hex << entry.mask << " flags 0x"
                      << unsigned(entry.flags) << std::dec;
        std::cout << '\n';
    } else {
        constexpr BYTE passed_on = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        EXPECT_TRUE(folder_access.is_protected) << "the folder takes entries from the system's temporary folder";
        const std::set<access_entry> expected = {
            {system_sid, ACCESS_ALLOWED_ACE_TYPE, passed_on, FILE_ALL_ACCESS},
            {administrators_sid, ACCESS_ALLOWED_ACE_TYPE, passed_on, FILE_ALL_ACCESS},
        };
        ASSERT_EQ(folder_access.entries.size(), expected.size());
        for (auto got = folder_access.entries.begin(), want = expected.begin(); want != expected.end();
             ++got, ++want) {
            EXPECT_EQ(got->sid, want->sid);
            EXPECT_EQ(got->flags, want->flags) << got->sid;
            EXPECT_EQ(got->mask, want->mask) << got->sid;
        }
        // The program file has the same two entries, from its folder.
        const access_list program_access = read_access_list(program);
        ASSERT_EQ(program_access.entries.size(), expected.size());
        for (const access_entry& entry : program_access.entries) {
            EXPECT_TRUE(entry.sid == system_sid || entry.sid == administrators_sid) << entry.sid;
            EXPECT_EQ(entry.flags, INHERITED_ACE) << entry.sid;
            EXPECT_EQ(entry.mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS)) << entry.sid;
        }
    }
    probe_findings(record_file);
}

// The longest own path that the record can carry arrives whole, with the
// field's last unit still the terminator.
TEST_F(self_removal, hands_on_an_own_path_that_fills_the_field) {
    const std::size_t longest = uninstall::self_removal_record::path_capacity - 1;
    const std::wstring base = dir.path().wstring() + L"\\";
    const std::wstring file_name = L"uninstall.exe";
    ASSERT_LT(base.size() + file_name.size() + 1, longest);
    const fs::path folder = base + std::wstring(longest - base.size() - file_name.size() - 1, L'f');
    const fs::path host = install("self_removal_probe_host.exe", folder);
    ASSERT_EQ(host.wstring().size(), longest);
    const fs::path record_file = dir / "probe.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());

    hm_test::child_process uninstaller(host, L"0");
    EXPECT_EQ(uninstaller.wait(), 1u);

    hm_test::record found = probe_findings(record_file);
    EXPECT_EQ(found["exe_path"], hm_test::utf8(host.wstring()));
    EXPECT_EQ(found["exe_path_terminated"], "1");
    EXPECT_EQ(found["dir_levels"], "0");
}

// A self-removal program that ends without taking over must not leave the
// uninstaller waiting for ever, nor its file and folder behind.
TEST_F(self_removal, fails_and_removes_what_it_made_when_the_program_ends_without_setting_the_event) {
    const fs::path record_file = dir / "probe.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());
    const scoped_environment probe_ending(L"HM_PROBE_ENDING", L"die");

    hm_test::child_process uninstaller(hm_test::helper_program("self_removal_probe_host.exe"), L"2");
    EXPECT_EQ(uninstaller.wait(), 2u);

    const hm_test::record found = hm_test::read_record(record_file);
    EXPECT_EQ(found.at("mapping_found"), "1") << "the program did run";
    EXPECT_EQ(found.at("dir_levels"), "2");
    EXPECT_TRUE(residue.entries().empty()) << "left behind:" << printed(residue.entries());
    remove_leftovers();
}

// This test program carries no resource 260/131.
TEST_F(self_removal, fails_without_the_program_resource_and_writes_nothing) {
    hm::application_id() = L"hm-test-self-removal";
    uninstall::uninstaller& uninstaller = uninstall::uninstaller::instance();

    EXPECT_FALSE(uninstaller.remove_self());

    EXPECT_TRUE(residue.entries().empty()) << "written:" << printed(residue.entries());
}

// A race that another program of the user can run against the hand-over,
// staged by the host at the moment it would have to be won: one byte of the
// written program changed, the size kept, before the program is held
// unchangeable. Lost, it must start nothing and leave nothing; the first row
// shows that the host starts the probe when nothing comes in between.
TEST_F(self_removal, a_race_lost_at_the_hand_over_starts_nothing_and_leaves_nothing) {
    const struct {
        const char* name;
        const wchar_t* staged;
        DWORD exit_code;
    } cases[] = {
        {"nothing in between", L"", 1},
        {"the written program changed before it is held", L"change_the_written_program", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path record_file = dir / (std::string(c.name) + ".txt");
        const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());
        const fs::path host = install("self_removal_probe_host.exe", dir / c.name);

        hm_test::child_process uninstaller(host, std::wstring(L"1 ") + c.staged);
        EXPECT_EQ(uninstaller.wait(), c.exit_code);

        const hm_test::record found = hm_test::read_record(record_file);
        EXPECT_TRUE(fs::exists(host));
        if (c.exit_code == 1) {
            EXPECT_EQ(found.at("mapping_found"), "1");
            remove_leftovers();
            continue;
        }
        EXPECT_TRUE(found.empty()) << "the program was started";
        EXPECT_TRUE(residue.entries().empty()) << "left behind:" << printed(residue.entries());
    }
}

// An unelevated attacker of the same session. The user's TEMP and TMP lead
// through a folder link; the host pauses between writing its program and
// starting it, as long as an attacker could win. Then the attacker copies its
// own program under every name it finds behind the link into a second
// folder, and points the link there.
class link_attack {
public:
    explicit link_attack(const fs::path& root)
        : written_(make_folder(root / "written")), planted_(make_folder(root / "planted")),
          link_(root / "temp", written_) {}

    const fs::path& temp() const { return link_.path(); }
    const fs::path& written() const { return written_; }

    // Files and the files in folders alike: every path that the uninstaller
    // could start through the link then leads to the attacker's program.
    void strike(const fs::path& attacker) {
        for (const auto& entry : fs::directory_iterator(written_)) {
            const fs::path planted = planted_ / entry.path().filename();
            if (!fs::is_directory(entry.path())) {
                fs::copy_file(attacker, planted);
                continue;
            }
            fs::create_directory(planted);
            for (const auto& inner : fs::directory_iterator(entry.path()))
                fs::copy_file(attacker, planted / inner.path().filename());
        }
        link_.point_at(planted_);
    }

private:
    static fs::path make_folder(const fs::path& folder) {
        fs::create_directories(folder);
        return folder;
    }

    fs::path written_;
    fs::path planted_;
    hm_test::directory_link link_;
};

// The probe stands in for the attacker's program: it records that it ran.
fs::path attacker_program() {
    return hm_test::helper_program("self_removal_probe.exe");
}

TEST_F(self_removal, a_link_on_the_temporary_path_cannot_put_another_program_in_its_place) {
    const fs::path attacker_ran = dir / "attacker.txt";
    {
        // The attack reaches its target: a program written behind the link
        // and started by the same path after the strike is the attacker's.
        link_attack attack(dir / "throwaway");
        fs::copy_file(hm_test::helper_program("self_remover.exe"), attack.temp() / "hm-00000.tmp");
        attack.strike(attacker_program());
        hm_test::child_process started(attack.temp() / "hm-00000.tmp", L"", hm_test::rights::same,
                                       {{L"HM_PROBE_RECORD", attacker_ran.wstring()}});
        started.wait();
        ASSERT_FALSE(hm_test::read_record(attacker_ran).empty()) << "the attack does not reach its target here";
        fs::remove(attacker_ran);
    }

    link_attack attack(dir / "attacked");
    const fs::path folder = (dir / "P" / "U").make_preferred();
    const fs::path host = install("self_removal_host.exe", folder);
    const hm_test::named_event written(L"link-attack.written");
    const hm_test::named_event resume(L"link-attack.resume");

    hm_test::child_process uninstaller(host, L"1 pause_after_writing", hm_test::rights::same,
                                       {{L"TEMP", attack.temp().wstring()},
                                        {L"TMP", attack.temp().wstring()},
                                        {L"HM_PROBE_RECORD", attacker_ran.wstring()},
                                        {L"HM_HOST_WRITTEN", written.name},
                                        {L"HM_HOST_RESUME", resume.name}});
    uninstaller.wait_for(written.handle.get());
    EXPECT_TRUE(fs::is_empty(attack.written())) << "the program was written behind the user's link";
    attack.strike(attacker_program());
    SetEvent(resume.handle.get());

    EXPECT_EQ(uninstaller.wait(), 1u);
    EXPECT_TRUE(eventually([&] { return !fs::exists(folder); })) << "the uninstaller's own program did not run";
    EXPECT_TRUE(eventually([&] { return residue.entries().empty(); }))
        << "left behind:" << printed(residue.entries());
    EXPECT_TRUE(hm_test::read_record(attacker_ran).empty()) << "the attacker's program ran";
}

TEST_F(self_removal, comspec_names_no_program_that_runs) {
    const fs::path attacker_ran = dir / "attacker.txt";
    const fs::path attacker = dir / "attacker.exe";
    fs::copy_file(attacker_program(), attacker);
    const std::wstring attacker_name = hm_test::short_path(attacker);
    ASSERT_FALSE(attacker_name.empty());
    const hm_test::environment_overrides attack = {{L"COMSPEC", attacker_name},
                                                   {L"HM_PROBE_RECORD", attacker_ran.wstring()}};
    {
        // The attack reaches its target: the command processor that a
        // program started with this environment finds in COMSPEC is the
        // attacker's.
        hm_test::child_process throwaway(system_folder / "cmd.exe", L"/d /c %COMSPEC% /c exit",
                                         hm_test::rights::same, attack);
        throwaway.wait();
        ASSERT_FALSE(hm_test::read_record(attacker_ran).empty()) << "the attack does not reach its target here";
        fs::remove(attacker_ran);
    }

    const fs::path folder = (dir / "P" / "U").make_preferred();
    const fs::path host = install("self_removal_host.exe", folder);
    hm_test::child_process uninstaller(host, L"1", hm_test::rights::same, attack);

    EXPECT_EQ(uninstaller.wait(), 1u);
    EXPECT_TRUE(eventually([&] { return !fs::exists(folder); })) << "the uninstaller's own program did not run";
    EXPECT_TRUE(eventually([&] { return residue.entries().empty(); }))
        << "the system's command processor did not run; left behind:" << printed(residue.entries());
    EXPECT_TRUE(hm_test::read_record(attacker_ran).empty()) << "the attacker's program ran";
}

// The test build of the self-removal program hands its command to a probe
// in place of the command processor; the probe records it and deletes
// nothing. The blank in the probe's name must not split the command.
TEST_F(self_removal, has_the_command_processor_delete_the_program_then_its_folder_without_autorun) {
    const fs::path command_processor = dir / "command processor.exe";
    fs::copy_file(attacker_program(), command_processor);
    const fs::path record_file = dir / "command.txt";
    const scoped_environment probe_record(L"HM_PROBE_RECORD", record_file.wstring());
    const scoped_environment chosen(L"HM_COMMAND_PROCESSOR", command_processor.wstring());
    const fs::path folder = (dir / "P" / "U").make_preferred();
    const fs::path host = install("self_removal_test_build_host.exe", folder);

    hm_test::child_process uninstaller(host, L"1");
    EXPECT_EQ(uninstaller.wait(), 1u);
    ASSERT_TRUE(eventually([&] { return !hm_test::read_record(record_file).empty(); }))
        << "the command processor was not started";

    const hm_test::record found = hm_test::read_record(record_file);
    const fs::path own_folder = private_folder();
    const std::vector<fs::path> programs = hm_test::self_removal_entries(own_folder);
    ASSERT_EQ(programs.size(), 1u);
    const std::wstring expected = L"\"" + hm_test::short_path(command_processor) + L"\" /d /c del \"" +
                                  hm_test::short_path(programs.front()) + L"\" > nul & rd \"" +
                                  hm_test::short_path(own_folder) + L"\"";
    EXPECT_TRUE(boost::algorithm::iequals(found.at("command_line"), hm_test::utf8(expected)))
        << found.at("command_line") << "\ninstead of\n" << hm_test::utf8(expected);
    EXPECT_TRUE(same_path(found.at("current_directory"), system_folder))
        << "the elevated command would look for what it runs where users may write";
    EXPECT_FALSE(fs::exists(folder)) << "the uninstaller was not removed first";
    remove_leftovers();
}

// The self-removal program as built, started by the test as an uninstaller
// starts it: from a private folder of `case_dir`, with `arguments` on its
// command line, inheriting every handle that the test made inheritable. Once
// the program has set `released`, that is once its check is done,
// `after_check` runs; then, or once the program has ended without setting
// it, `finish` lets the stand-in end. Answers whether the program set
// `released`.
bool run_built_self_remover(const fs::path& case_dir, const std::wstring& arguments, HANDLE released,
                            HANDLE finish, const std::function<void()>& after_check = nullptr) {
    const fs::path program = (case_dir / "hm-00000000" / "hm-00000.tmp").make_preferred();
    fs::create_directories(program.parent_path());
    fs::copy_file(hm_test::helper_program("self_remover.exe"), program);
    hm_test::child_process remover(program, arguments, hm_test::rights::same, {}, hm_test::handles::inherited);
    // The event first: when both are signalled, the wait answers the lower index.
    const HANDLE awaited[] = {released, remover.handle()};
    const bool set = WaitForMultipleObjects(2, awaited, FALSE, hm_test::default_timeout_ms) == WAIT_OBJECT_0;
    if (set && after_check)
        after_check();
    SetEvent(finish);
    EXPECT_EQ(remover.wait(), 0u);
    EXPECT_TRUE(eventually([&] { return !fs::exists(program.parent_path()); }))
        << "the program did not delete itself and its folder";
    return set;
}

hm_test::unique_handle inheritable_event() {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    hm_test::unique_handle event(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    if (!event)
        throw std::runtime_error("CreateEventW failed");
    return event;
}

uninstall::self_removal_record carrying(uninstall::self_removal_record record, HANDLE process) {
    record.set_process_handle(process);
    return record;
}

// What an uninstaller hands its self-removal program: `record`, carrying
// `process`, in a mapping, and the event to set, both inheritable, and the
// command line that names them.
struct hand_over {
    hand_over(const uninstall::self_removal_record& record, HANDLE process)
        : published(carrying(record, process)), released(inheritable_event()) {}

    std::wstring arguments() const {
        return uninstall::format_self_removal_arguments({published.mapping(), released.get()});
    }

    hm_test::published_record published;
    hm_test::unique_handle released;
};

// Runs the built program on `record` as an uninstaller hands it over, with
// `process` (inheritable, or null) as the record's process.
void run_on_record(const fs::path& case_dir, const uninstall::self_removal_record& record, HANDLE process,
                   HANDLE finish, const std::function<void()>& after_check = nullptr) {
    const hand_over handed(record, process);
    EXPECT_TRUE(run_built_self_remover(case_dir, handed.arguments(), handed.released.get(), finish, after_check))
        << "the program did not let the uninstaller go";
}

// A record whose path names `file`, in short form and capitals, with two
// folder levels to remove.
uninstall::self_removal_record record_naming(const fs::path& file) {
    uninstall::self_removal_record record{};
    const std::wstring spelt_otherwise = boost::algorithm::to_upper_copy(hm_test::short_path(file));
    if (spelt_otherwise.empty() || spelt_otherwise == file.wstring())
        throw std::runtime_error("no other spelling of " + file.string());
    spelt_otherwise.copy(record.exe_path, uninstall::self_removal_record::path_capacity - 1);
    record.dir_levels = 2;
    return record;
}

// The uninstaller stand-in in `case_dir`, two folders deep: its file, and
// the two folders that a record with two levels may remove.
struct stand_in_tree {
    explicit stand_in_tree(const fs::path& case_dir)
        : outer((case_dir / "Product Folder").make_preferred()), inner(outer / "Uninstaller Folder"),
          file(inner / "uninstall.exe") {
        fs::create_directories(inner);
        fs::copy_file(hm_test::helper_program("uninstaller_stand_in.exe"), file);
    }

    // Whether the file and its folders are all there, or all gone.
    void expect_present(bool present) const {
        EXPECT_EQ(fs::exists(file), present);
        EXPECT_EQ(fs::exists(inner), present);
        EXPECT_EQ(fs::exists(outer), present);
    }

    fs::path outer, inner, file;
};

// The record names a stand-in's file two folders deep, in short form and
// capitals, and two levels to remove. What goes is decided by the handle
// alone: the file that its process runs from, and the empty folders above
// it, when it is an inherited handle of a live process; nothing otherwise.
TEST_F(self_removal, acts_on_the_process_whose_handle_the_record_carries_whatever_its_path_names) {
    enum class handed { nothing, another_process, no_process, the_named_process };
    const struct {
        const char* name;
        handed handle;
        bool named_removed;
        bool elsewhere_removed;
    } cases[] = {
        {"process handle 0", handed::nothing, false, false},
        {"a live inherited process that runs another file", handed::another_process, false, true},
        {"an inherited handle that is no process", handed::no_process, false, false},
        {"the process that runs the file named", handed::the_named_process, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::temp_dir case_dir;
        const stand_in_tree named(case_dir.path());
        const fs::path elsewhere = (case_dir / "elsewhere" / "uninstall.exe").make_preferred();
        fs::create_directories(elsewhere.parent_path());
        fs::copy_file(hm_test::helper_program("uninstaller_stand_in.exe"), elsewhere);

        const hm_test::named_event finish(L"forged-record.finish");
        std::optional<hm_test::child_process> sender;
        if (c.handle == handed::another_process)
            sender.emplace(elsewhere, finish.name);
        if (c.handle == handed::the_named_process)
            sender.emplace(named.file, finish.name);
        hm_test::unique_handle inheritable;
        if (sender) {
            inheritable = hm_test::inheritable_copy(sender->handle());
        } else if (c.handle == handed::no_process) {
            // Signalled: a program that took it for a process would not wait for ever.
            SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
            *inheritable.out() = CreateEventW(&inherited, TRUE, TRUE, nullptr);
            ASSERT_TRUE(inheritable);
        }

        run_on_record(case_dir.path(), record_naming(named.file), inheritable.get(), finish.handle.get());

        named.expect_present(!c.named_removed);
        EXPECT_NE(fs::exists(elsewhere), c.elsewhere_removed);
        EXPECT_NE(fs::exists(elsewhere.parent_path()), c.elsewhere_removed);
        EXPECT_TRUE(fs::exists(case_dir.path())) << "a folder that was not empty went";
    }
}

// Started with handle values that the uninstaller did not hand down, the
// program takes no record, so the stand-in that the record names stays,
// and sets no event. Only the uninstaller's own command line leads to both.
TEST_F(self_removal, takes_its_record_only_through_the_inherited_handles_that_its_command_line_names) {
    using values = std::wstring (*)(HANDLE mapping, HANDLE event);
    enum class mapping_made { whole, one_byte_short, not_inheritable };
    const struct {
        const char* name;
        mapping_made mapping;
        values arguments;
        bool found;
    } cases[] = {
        {"handles that were not inherited", mapping_made::not_inheritable,
         [](HANDLE m, HANDLE e) { return uninstall::format_self_removal_arguments({m, e}); }, false},
        {"the two values swapped: handles of another kind", mapping_made::whole,
         [](HANDLE m, HANDLE e) { return uninstall::format_self_removal_arguments({e, m}); }, false},
        {"a mapping one byte smaller than the record", mapping_made::one_byte_short,
         [](HANDLE m, HANDLE e) { return uninstall::format_self_removal_arguments({m, e}); }, false},
        {"no values", mapping_made::whole, [](HANDLE, HANDLE) { return std::wstring(); }, false},
        {"the mapping's value alone", mapping_made::whole,
         [](HANDLE m, HANDLE) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(m)); }, false},
        {"a third value", mapping_made::whole,
         [](HANDLE m, HANDLE e) {
             return uninstall::format_self_removal_arguments({m, e}) + L" " +
                    std::to_wstring(reinterpret_cast<std::uintptr_t>(e));
         },
         false},
        {"names instead of numbers", mapping_made::whole,
         [](HANDLE, HANDLE) { return std::wstring(L"HmUninstallFileMappingObject0 HmDelExeEvent"); }, false},
        {"the uninstaller's command line", mapping_made::whole,
         [](HANDLE m, HANDLE e) { return uninstall::format_self_removal_arguments({m, e}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::temp_dir case_dir;
        const stand_in_tree named(case_dir.path());
        const hm_test::named_event finish(L"handed-values.finish");
        hm_test::child_process stand_in(named.file, finish.name);
        const hm_test::unique_handle process = hm_test::inheritable_copy(stand_in.handle());
        const uninstall::self_removal_record record = carrying(record_naming(named.file), process.get());
        const hm_test::published_record published =
            c.mapping == mapping_made::one_byte_short
                ? hm_test::published_record(record, sizeof record - 1, case_dir / "short record.bin")
                : hm_test::published_record(record);
        const hm_test::unique_handle released = inheritable_event();
        if (c.mapping == mapping_made::not_inheritable) {
            ASSERT_TRUE(SetHandleInformation(published.mapping(), HANDLE_FLAG_INHERIT, 0));
            ASSERT_TRUE(SetHandleInformation(released.get(), HANDLE_FLAG_INHERIT, 0));
        }

        const bool set = run_built_self_remover(case_dir.path(), c.arguments(published.mapping(), released.get()),
                                                released.get(), finish.handle.get());

        EXPECT_EQ(set, c.found) << "the event";
        named.expect_present(!c.found);
    }
}

// The record's path is never opened, whatever it names: here a pipe of the
// test's own, which would see the program connect as a client. What goes is
// still the file that the uninstaller's process runs from.
TEST_F(self_removal, opens_no_path_that_the_record_carries) {
    // A pipe's pending connection completes through a signal from Wine's
    // server, which the emulator hands to the wrong thread once the test
    // framework has started one: the pipe never sees the client it checks for.
    if (hm_test::wine::breaks_older_threads_in_exceptions())
        GTEST_SKIP() << "the emulator loses a pipe's connection once a second thread has started";
    const hm_test::temp_dir case_dir;
    const stand_in_tree uninstaller(case_dir.path());
    const std::wstring pipe_name =
        L"\\\\.\\pipe\\hm-test." + std::to_wstring(GetCurrentProcessId()) + L".record-path";
    const uninstall::file_handle pipe(CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr));
    ASSERT_TRUE(pipe);
    const hm_test::unique_handle connected(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED waiting{};
    waiting.hEvent = connected.get();
    ASSERT_FALSE(ConnectNamedPipe(pipe.handle(), &waiting));
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));

    uninstall::self_removal_record record{};
    pipe_name.copy(record.exe_path, uninstall::self_removal_record::path_capacity - 1);
    record.dir_levels = 2;
    const hm_test::named_event finish(L"pipe-record.finish");
    hm_test::child_process stand_in(uninstaller.file, finish.name);
    const hm_test::unique_handle inheritable = hm_test::inheritable_copy(stand_in.handle());
    run_on_record(case_dir.path(), record, inheritable.get(), finish.handle.get());

    EXPECT_EQ(WaitForSingleObject(connected.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the program opened the record's path";
    uninstaller.expect_present(false);

    // The pipe does see a client that opens it.
    if (WaitForSingleObject(connected.get(), 0) == WAIT_TIMEOUT) {
        const uninstall::file_handle client(
            CreateFileW(pipe_name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(client);
        EXPECT_EQ(WaitForSingleObject(connected.get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0))
            << "the pipe shows no client at all";
    }
    // The pending connection refers to `waiting`, which must outlive it.
    CancelIo(pipe.handle());
    DWORD ignored = 0;
    GetOverlappedResult(pipe.handle(), &waiting, &ignored, TRUE);
}

// Between the check and the deletion the program lets the uninstaller go and
// waits for its end. Whatever the record's path comes to name meanwhile, what
// goes is the file that was checked, and the folders above where it lies.
// Another folder holds a folder of the same name, with a file of the same
// name in it or empty, for a path that leads elsewhere to find.
TEST_F(self_removal, deletes_the_file_it_checked_whatever_its_name_comes_to_mean) {
    enum class change { nothing, file_renamed, folder_link_repointed };
    const struct {
        const char* name;
        change after_check;
        bool other_file;
    } cases[] = {
        {"nothing changed", change::nothing, true},
        {"the running file renamed, and another file written under its name", change::file_renamed, true},
        {"a folder link on the path re-pointed at another folder with a file of that name",
         change::folder_link_repointed, true},
        {"a folder link on the path re-pointed at another folder with an empty folder of that name",
         change::folder_link_repointed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm_test::temp_dir case_dir;
        const stand_in_tree checked(case_dir.path());
        const fs::path renamed = checked.inner / "renamed.exe";
        const fs::path other = (case_dir / "Other Folder").make_preferred();
        const fs::path other_inner = other / checked.inner.filename();
        const fs::path other_file = other_inner / checked.file.filename();
        fs::create_directories(other_inner);
        if (c.other_file)
            hm_test::write_file(other_file, "not the uninstaller");
        // The record leads to the file through the link, above both levels
        // that it counts; the stand-in runs from the file itself.
        std::optional<hm_test::directory_link> link;
        fs::path named = checked.file;
        if (c.after_check == change::folder_link_repointed) {
            link.emplace(case_dir / "link", checked.outer);
            named = link->path() / checked.inner.filename() / checked.file.filename();
        }

        const hm_test::named_event finish(L"checked-file.finish");
        hm_test::child_process stand_in(checked.file, finish.name);
        const hm_test::unique_handle inheritable = hm_test::inheritable_copy(stand_in.handle());
        run_on_record(case_dir.path(), record_naming(named), inheritable.get(), finish.handle.get(), [&] {
            if (c.after_check == change::file_renamed) {
                fs::rename(checked.file, renamed);
                hm_test::write_file(checked.file, "not the uninstaller");
            }
            if (c.after_check == change::folder_link_repointed)
                link->point_at(other);
        });

        EXPECT_EQ(fs::exists(other_file), c.other_file) << "the other folder's file";
        EXPECT_TRUE(fs::exists(other_inner)) << "the other folder's folder";
        switch (c.after_check) {
        case change::nothing:
        case change::folder_link_repointed:
            checked.expect_present(false);
            break;
        case change::file_renamed:
            EXPECT_TRUE(fs::exists(checked.file)) << "the file written under the checked name went";
            EXPECT_EQ(fs::exists(renamed), hm_test::wine::deletes_through_a_handle_only_by_its_name())
                << "the checked file, renamed";
            EXPECT_TRUE(fs::exists(checked.inner));
            EXPECT_TRUE(fs::exists(checked.outer));
            break;
        }
    }
}

// The pending renames and deletions of the next restart, as (source,
// target) pairs; an empty target deletes.
std::vector<std::pair<std::wstring, std::wstring>> pending_renames() {
    const wchar_t key[] = L"System\\CurrentControlSet\\Control\\Session Manager";
    const wchar_t value[] = L"PendingFileRenameOperations";
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_MULTI_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return {};
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_MULTI_SZ, nullptr, data.data(), &bytes) !=
        ERROR_SUCCESS)
        return {};
    // Each name ends with its own terminator, an empty target included, so
    // the list cannot stop at the first empty string.
    std::vector<std::wstring> names;
    for (const wchar_t* name = data.data(); name < data.data() + bytes / sizeof(wchar_t); name += names.back().size() + 1)
        names.emplace_back(name);
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (std::size_t i = 0; i + 1 < names.size() && !names[i].empty(); i += 2)
        pairs.emplace_back(names[i], names[i + 1]);
    return pairs;
}

bool names_same(const std::wstring& pending, const fs::path& path) {
    return boost::algorithm::iequals(pending, L"\\??\\" + path.wstring());
}

// Without a command processor the program marks its file and then its
// folder for deletion at the next restart, which carries it out.
TEST_F(self_removal, without_a_command_processor_leaves_its_file_and_folder_to_the_next_restart) {
    const fs::path folder = (dir / "P" / "U").make_preferred();
    const fs::path host = install("self_removal_test_build_host.exe", folder);

    hm_test::child_process uninstaller(host, L"1");
    EXPECT_EQ(uninstaller.wait(), 1u);
    EXPECT_TRUE(eventually([&] { return !fs::exists(folder); })) << "the uninstaller was not removed";

    const fs::path own_folder = private_folder();
    const std::vector<fs::path> programs = hm_test::self_removal_entries(own_folder);
    ASSERT_EQ(programs.size(), 1u);
    const auto marked = [&] {
        const auto pending = pending_renames();
        for (std::size_t i = 0; i + 1 < pending.size(); ++i)
            if (names_same(pending[i].first, programs.front()) && pending[i].second.empty() &&
                names_same(pending[i + 1].first, own_folder) && pending[i + 1].second.empty())
                return true;
        return false;
    };
    ASSERT_TRUE(eventually(marked)) << "the file and then its folder are not marked for deletion";

    if (!hm_test::wine::running())
        GTEST_SKIP() << "the restart itself happens only under Wine";
    hm_test::wine::restart_prefix();
    EXPECT_FALSE(fs::exists(programs.front()));
    EXPECT_FALSE(fs::exists(own_folder));
}

}  // namespace
