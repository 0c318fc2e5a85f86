// The self-removal program's steps, each driven on its own: the patient
// deletion and removal, taking the record, the folder climb, and the ways in
// which handing its own file and folder to the command processor can fail.

#include "uninstall/self_remover/delete_self.hpp"
#include "uninstall/self_remover/genuine_record.hpp"
#include "uninstall/self_remover/handshake.hpp"
#include "uninstall/self_remover/removal.hpp"
#include "uninstall/self_remover/retry.hpp"

#include "support/files.hpp"
#include "support/handle.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/published_record.hpp"
#include "support/record.hpp"
#include "support/temp_dir.hpp"

#include <windows.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
namespace sr = uninstall::self_remover;

// Counts the pauses between tries instead of sleeping, and lets a case
// change the world after a given pause.
struct pauses {
    static inline std::vector<DWORD> taken;
    static inline int act_after = -1;
    static inline std::function<void()> action;

    static void record(DWORD milliseconds) {
        taken.push_back(milliseconds);
        if (static_cast<int>(taken.size()) == act_after && action)
            action();
    }
};

class counted_pauses : public testing::Test {
protected:
    counted_pauses() {
        pauses::taken.clear();
        pauses::act_after = -1;
        pauses::action = nullptr;
        sr::set_wait_for_testing(&pauses::record);
    }
    ~counted_pauses() override {
        sr::set_wait_for_testing(nullptr);
        pauses::action = nullptr;
    }

    // Every pause is the one interval; answers how many there were.
    std::size_t pauses_taken() const {
        for (const DWORD p : pauses::taken)
            EXPECT_EQ(p, sr::retry_interval_ms);
        return pauses::taken.size();
    }

    hm_test::temp_dir dir;
};

hm_test::unique_handle open_without_delete_sharing(const fs::path& path) {
    hm_test::unique_handle h(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (h.get() == INVALID_HANDLE_VALUE)
        *h.out() = nullptr;
    return h;
}

using file_retry = counted_pauses;

TEST_F(file_retry, tries_while_the_file_is_held_and_stops_at_once_when_it_cannot_help) {
    enum class state { plain, read_only, held, held_then_released, missing, missing_folder };
    const struct {
        const char* name;
        state setup;
        bool deleted;
        std::size_t pauses;
    } cases[] = {
        {"plain", state::plain, true, 0},
        {"read-only", state::read_only, true, 0},
        {"held throughout", state::held, false, sr::file_delete_attempts - 1},
        {"released after three pauses", state::held_then_released, true, 3},
        {"already gone", state::missing, false, 0},
        {"folder gone", state::missing_folder, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pauses::taken.clear();
        const fs::path file = c.setup == state::missing_folder ? dir / "gone" / "u.exe" : dir / "u.exe";
        if (c.setup != state::missing && c.setup != state::missing_folder)
            hm_test::write_file(file, "MZ");
        if (c.setup == state::read_only) {
            ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        std::optional<hm_test::unique_handle> holder;
        if (c.setup == state::held || c.setup == state::held_then_released) {
            holder = open_without_delete_sharing(file);
            ASSERT_TRUE(*holder);
        }
        pauses::act_after = c.setup == state::held_then_released ? 3 : -1;
        pauses::action = [&holder] { holder.reset(); };

        EXPECT_EQ(sr::delete_file_with_retry(file.c_str()), c.deleted);

        EXPECT_EQ(pauses_taken(), c.pauses);
        EXPECT_EQ(fs::exists(file), !c.deleted && c.setup != state::missing && c.setup != state::missing_folder);
        holder.reset();
        boost::system::error_code ignored;
        fs::remove(file, ignored);
    }
}

using folder_retry = counted_pauses;

TEST_F(folder_retry, tries_while_the_folder_is_not_empty) {
    const struct {
        const char* name;
        bool occupied;
        int emptied_after;  // -1: never
        bool removed;
        std::size_t pauses;
    } cases[] = {
        {"empty", false, -1, true, 0},
        {"never emptied", true, -1, false, sr::folder_remove_attempts - 1},
        {"emptied after two pauses", true, 2, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pauses::taken.clear();
        const fs::path folder = dir / "U";
        fs::create_directories(folder);
        if (c.occupied)
            hm_test::write_file(folder / "left.txt", "x");
        pauses::act_after = c.emptied_after;
        pauses::action = [&folder] { fs::remove(folder / "left.txt"); };

        EXPECT_EQ(sr::remove_folder_with_retry(folder.c_str()), c.removed);

        EXPECT_EQ(pauses_taken(), c.pauses);
        EXPECT_EQ(fs::exists(folder), !c.removed);
        fs::remove_all(folder);
    }
    pauses::taken.clear();
    EXPECT_FALSE(sr::remove_folder_with_retry((dir / "never-made").c_str()));
    EXPECT_EQ(pauses_taken(), 0u) << "a missing folder cannot appear by waiting";
}

TEST(take_record, copies_the_record_and_terminates_a_path_that_fills_the_field) {
    uninstall::self_removal_record sent{};
    sent.process = 0x1234;
    for (wchar_t& unit : sent.exe_path)
        unit = L'x';
    sent.dir_levels = -1;
    const hm_test::published_record published(L"hm-test.take_record." + std::to_wstring(GetCurrentProcessId()),
                                               sent);

    uninstall::self_removal_record copy{};
    ASSERT_TRUE(sr::take_record(published.name().c_str(), copy));

    EXPECT_EQ(copy.process, 0x1234);
    EXPECT_EQ(copy.dir_levels, -1);
    EXPECT_EQ(copy.exe_path[uninstall::self_removal_record::path_capacity - 1], L'\0');
    EXPECT_EQ(std::wstring(copy.exe_path), std::wstring(uninstall::self_removal_record::path_capacity - 1, L'x'));
}

TEST(take_record, finds_nothing_under_a_name_without_a_mapping) {
    uninstall::self_removal_record copy{};
    copy.dir_levels = 7;
    for (const wchar_t* name : {L"hm-test.no-such-mapping", L""}) {
        EXPECT_FALSE(sr::take_record(name, copy)) << "name: \"" << hm_test::utf8(name) << '"';
        EXPECT_EQ(copy.dir_levels, 7) << "the record was touched";
    }
}

TEST(self_removal_record, a_negative_handle_value_reads_back_sign_extended) {
    uninstall::self_removal_record record{};
    const HANDLE pseudo = GetCurrentProcess();  // (HANDLE)-1
    record.set_process_handle(pseudo);
    EXPECT_EQ(record.process, -1);
    EXPECT_EQ(record.process_handle(), pseudo);
    record.set_process_handle(reinterpret_cast<HANDLE>(0x7FFC));
    EXPECT_EQ(record.process_handle(), reinterpret_cast<HANDLE>(0x7FFC));
}

// The uninstaller's file lies in a\b\c\d; "a" also holds a file of someone
// else, so a climb without limit stops there.
TEST(remove_folder_levels, removes_as_many_empty_levels_as_counted) {
    const struct {
        std::int32_t levels;
        std::vector<const char*> gone;
        std::vector<const char*> kept;
        const char* last_reached;  // relative to the tree; null: the file itself
    } cases[] = {
        {0, {}, {"a/b/c/d"}, nullptr},
        {1, {"a/b/c/d"}, {"a/b/c"}, "a/b/c/d"},
        {2, {"a/b/c/d", "a/b/c"}, {"a/b"}, "a/b/c"},
        {-1, {"a/b/c/d", "a/b/c", "a/b"}, {"a", "a/other.txt"}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dir_levels " + std::to_string(c.levels));
        const hm_test::temp_dir dir;
        fs::create_directories(dir / "a/b/c/d");
        hm_test::write_file(dir / "a/other.txt", "not ours");
        // With the system's separators, as the uninstaller's own path has them.
        const fs::path uninstaller = (dir / "a/b/c/d/uninstall.exe").make_preferred();

        uninstall::self_removal_record record{};
        uninstaller.wstring().copy(record.exe_path, uninstall::self_removal_record::path_capacity - 1);
        record.dir_levels = c.levels;
        sr::remove_folder_levels(record);

        for (const char* g : c.gone)
            EXPECT_FALSE(fs::exists(dir / g)) << g;
        for (const char* k : c.kept)
            EXPECT_TRUE(fs::exists(dir / k)) << k;
        const fs::path reached = c.last_reached ? (dir / c.last_reached).make_preferred() : uninstaller;
        EXPECT_EQ(fs::path(record.exe_path), reached);
    }
}

// The record of a running uninstaller, as the self-removal program holds it
// once it has inherited the process handle.
uninstall::self_removal_record record_of(HANDLE process, const fs::path& exe_path) {
    uninstall::self_removal_record record{};
    record.set_process_handle(process);
    exe_path.wstring().copy(record.exe_path, uninstall::self_removal_record::path_capacity - 1);
    return record;
}

// A copy of the uninstaller stand-in at `path`: its process runs from that file.
void place_stand_in(const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::copy_file(hm_test::helper_program("uninstaller_stand_in.exe"), path);
}

// The stand-in running from `path` until the object goes.
class running_stand_in {
public:
    explicit running_stand_in(const fs::path& path)
        : finish_(L"stand-in." + std::to_wstring(++started)), process_(path, finish_.name) {}
    running_stand_in(const running_stand_in&) = delete;
    running_stand_in& operator=(const running_stand_in&) = delete;
    ~running_stand_in() { end(); }

    HANDLE handle() const { return process_.handle(); }
    void end() {
        SetEvent(finish_.handle.get());
        process_.wait();
    }

private:
    static inline int started = 0;
    hm_test::named_event finish_;
    hm_test::child_process process_;
};

TEST(is_genuine, only_a_record_that_names_the_process_whose_inherited_handle_it_carries) {
    const hm_test::temp_dir dir;
    const fs::path uninstaller = (dir / "Uninstaller Folder" / "uninstall.exe").make_preferred();
    place_stand_in(uninstaller);
    const fs::path other = (dir / "other.exe").make_preferred();
    hm_test::write_file(other, "MZ");
    const std::wstring spelt_otherwise = boost::algorithm::to_upper_copy(hm_test::short_path(uninstaller));
    ASSERT_FALSE(spelt_otherwise.empty());
    ASSERT_NE(spelt_otherwise, uninstaller.wstring());

    running_stand_in running(uninstaller);
    running_stand_in ended(uninstaller);
    ended.end();
    const hm_test::unique_handle handed = hm_test::inheritable_copy(running.handle());
    const hm_test::unique_handle handed_ended = hm_test::inheritable_copy(ended.handle());
    const hm_test::unique_handle handed_without_query = hm_test::inheritable_copy(running.handle(), SYNCHRONIZE);
    hm_test::unique_handle not_inherited;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), running.handle(), GetCurrentProcess(), not_inherited.out(), 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    SECURITY_ATTRIBUTES inherit_event{sizeof inherit_event, nullptr, TRUE};
    const hm_test::unique_handle event(CreateEventW(&inherit_event, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);

    const struct {
        const char* name;
        HANDLE process;
        std::wstring exe_path;
        bool genuine;
    } cases[] = {
        {"the running process's file", handed.get(), uninstaller.wstring(), true},
        {"the same file spelt short and in capitals", handed.get(), spelt_otherwise, true},
        {"another file", handed.get(), other.wstring(), false},
        {"a file that does not exist", handed.get(), (dir / "missing.exe").wstring(), false},
        {"a folder", handed.get(), uninstaller.parent_path().wstring(), false},
        {"no handle", nullptr, uninstaller.wstring(), false},
        {"this process's pseudo handle naming this program", GetCurrentProcess(),
         hm_test::helper_program("self_remover_test.exe").wstring(), false},
        {"a handle that was not inherited", not_inherited.get(), uninstaller.wstring(), false},
        {"a process that has ended", handed_ended.get(), uninstaller.wstring(), false},
        {"a handle without the right to ask for the program", handed_without_query.get(), uninstaller.wstring(),
         false},
        {"an event, not a process", event.get(), uninstaller.wstring(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sr::is_genuine(record_of(c.process, c.exe_path)), c.genuine);
    }
}

TEST(delete_uninstaller_file, waits_for_the_uninstaller_to_end_before_deleting) {
    const hm_test::temp_dir dir;
    const fs::path file = (dir / "uninstall.exe").make_preferred();
    place_stand_in(file);
    // Without an event to wait for, the stand-in ends at once: the handle of
    // an uninstaller that has just finished.
    hm_test::child_process ended(file, L"");
    ended.wait();
    // Raw: the step under test closes it.
    HANDLE handed = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), ended.handle(), GetCurrentProcess(), &handed, 0, TRUE,
                                DUPLICATE_SAME_ACCESS));

    sr::delete_uninstaller_file(record_of(handed, file));

    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(WaitForSingleObject(handed, 0), WAIT_FAILED) << "the inherited handle was not closed";
}

// Another command processor for one scope.
class scoped_command_processor {
public:
    explicit scoped_command_processor(const std::wstring& path) : path_(path) {
        sr::set_command_processor_for_testing(path_.c_str());
    }
    ~scoped_command_processor() { sr::set_command_processor_for_testing(nullptr); }

private:
    std::wstring path_;
};

TEST(delete_self, fails_and_keeps_the_normal_priority_without_a_startable_command_processor) {
    const hm_test::temp_dir dir;
    hm_test::write_file(dir / "not a program.exe", "this is text");
    const struct {
        const char* name;
        std::wstring command_processor;
    } cases[] = {
        {"names no file", (dir / "missing.exe").wstring()},
        {"names a file that is no program", (dir / "not a program.exe").wstring()},
        {"too long for its short form", L"C:\\" + std::wstring(MAX_PATH, L'x') + L".exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const scoped_command_processor chosen(c.command_processor);
        EXPECT_FALSE(sr::delete_self());
        EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    }
}

}  // namespace
