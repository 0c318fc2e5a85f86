// The self-removal program's steps, each driven on its own: the patient
// deletion and removal, taking the record, the folder climb, and the ways in
// which handing its own file and folder to the command processor can fail.

#include "uninstall/self_remover/delete_self.hpp"
#include "uninstall/self_remover/extended_path.hpp"
#include "uninstall/self_remover/handshake.hpp"
#include "uninstall/self_remover/record_check.hpp"
#include "uninstall/self_remover/removal.hpp"
#include "uninstall/self_remover/retry.hpp"

#include "support/files.hpp"
#include "support/handle.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/published_record.hpp"
#include "support/record.hpp"
#include "support/temp_dir.hpp"
#include "support/wine.hpp"
#include "uninstall/self_removal_arguments.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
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

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The uninstaller's file as the self-removal program holds it since the
// check: open for deletion, with every sharing allowed.
hm_test::unique_handle open_for_deletion(const fs::path& path) {
    hm_test::unique_handle h(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                         share_all, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (h.get() == INVALID_HANDLE_VALUE)
        *h.out() = nullptr;
    return h;
}

// A view of the file, as the image of a program that has just ended stays
// mapped for a moment: the system refuses to delete a mapped file.
class mapped_view {
public:
    explicit mapped_view(const fs::path& path) {
        const hm_test::unique_handle file(
            CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING, 0, nullptr));
        const hm_test::unique_handle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        view_ = mapping ? MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0) : nullptr;
    }
    mapped_view(const mapped_view&) = delete;
    mapped_view& operator=(const mapped_view&) = delete;
    ~mapped_view() {
        if (view_)
            UnmapViewOfFile(view_);
    }
    explicit operator bool() const { return view_ != nullptr; }

private:
    void* view_ = nullptr;
};

using file_retry = counted_pauses;

TEST_F(file_retry, marks_the_held_file_while_it_is_mapped_and_stops_at_once_when_it_cannot_help) {
    enum class state { plain, read_only, mapped, mapped_then_released, no_file };
    const struct {
        const char* name;
        state setup;
        bool deleted;
        std::size_t pauses;
    } cases[] = {
        {"plain", state::plain, true, 0},
        {"read-only", state::read_only, true, 0},
        {"mapped throughout", state::mapped, false, sr::file_delete_attempts - 1},
        {"unmapped after three pauses", state::mapped_then_released, true, 3},
        {"no file held", state::no_file, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pauses::taken.clear();
        const fs::path file = dir / "u.exe";
        hm_test::write_file(file, "MZ");
        if (c.setup == state::read_only) {
            ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        std::optional<mapped_view> view;
        if (c.setup == state::mapped || c.setup == state::mapped_then_released) {
            view.emplace(file);
            ASSERT_TRUE(*view);
        }
        pauses::act_after = c.setup == state::mapped_then_released ? 3 : -1;
        pauses::action = [&view] { view.reset(); };
        hm_test::unique_handle held;
        if (c.setup != state::no_file) {
            held = open_for_deletion(file);
            ASSERT_TRUE(held);
        }

        EXPECT_EQ(sr::delete_file_with_retry(held ? held.get() : INVALID_HANDLE_VALUE), c.deleted);

        EXPECT_EQ(pauses_taken(), c.pauses);
        EXPECT_TRUE(fs::exists(file)) << "gone before its last handle closed";
        held = hm_test::unique_handle();
        EXPECT_EQ(fs::exists(file), !c.deleted);
        view.reset();
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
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
    const hm_test::published_record published(sent);

    uninstall::self_removal_record copy{};
    ASSERT_TRUE(sr::take_record(published.mapping(), copy));

    EXPECT_EQ(copy.process, 0x1234);
    EXPECT_EQ(copy.dir_levels, -1);
    EXPECT_EQ(copy.exe_path[uninstall::self_removal_record::path_capacity - 1], L'\0');
    EXPECT_EQ(std::wstring(copy.exe_path), std::wstring(uninstall::self_removal_record::path_capacity - 1, L'x'));
}

// A mapping too small for the record would lend zeros, or whatever follows
// it, to the fields that it lacks.
TEST(take_record, takes_nothing_from_a_mapping_smaller_than_the_record_or_from_another_object) {
    const hm_test::temp_dir dir;
    uninstall::self_removal_record sent{};
    sent.process = 0x1234;
    const hm_test::published_record short_one(sent, sizeof sent - 1, dir / "short record.bin");
    const hm_test::unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    const struct {
        const char* name;
        HANDLE handle;
    } cases[] = {
        {"one byte short", short_one.mapping()},
        {"an event", event.get()},
        {"no handle", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uninstall::self_removal_record copy{};
        copy.dir_levels = 7;
        EXPECT_FALSE(sr::take_record(c.handle, copy));
        EXPECT_EQ(copy.dir_levels, 7) << "the record was touched";
    }
}

// The command line's two values, in the one form that the uninstaller
// writes; every other text names no handles.
TEST(self_removal_arguments, read_back_what_was_written_and_nothing_else) {
    const auto handle = [](std::uintptr_t value) { return reinterpret_cast<HANDLE>(value); };
    const uninstall::self_removal_handles written{handle(0x1c4), handle(0x7ffffffc)};
    const std::wstring text = uninstall::format_self_removal_arguments(written);
    EXPECT_EQ(text, L"452 2147483644");
    const std::optional<uninstall::self_removal_handles> read = uninstall::parse_self_removal_arguments(text.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mapping, written.mapping);
    EXPECT_EQ(read->event, written.event);

    const std::wstring largest = std::to_wstring(std::numeric_limits<std::uintptr_t>::max());
    std::wstring past_largest = largest;
    ++past_largest.back();  // its last digit is 5, so this one more is no handle
    const std::optional<uninstall::self_removal_handles> at_the_limit =
        uninstall::parse_self_removal_arguments((L"8 " + largest).c_str());
    ASSERT_TRUE(at_the_limit);
    EXPECT_EQ(at_the_limit->event, handle(std::numeric_limits<std::uintptr_t>::max()));

    const std::wstring refused[] = {
        L"", L"8", L"8 ", L" 8 12", L"8 12 ", L"8  12", L"8 12 16", L"8\t12", L"08 12", L"8 0", L"0 12",
        L"-8 12", L"+8 12", L"0x8 12", L"eight twelve", L"8 12x", L"8 " + past_largest,
    };
    for (const std::wstring& text : refused)
        EXPECT_FALSE(uninstall::parse_self_removal_arguments(text.c_str())) << '"' << hm_test::utf8(text) << '"';
    EXPECT_FALSE(uninstall::parse_self_removal_arguments(nullptr));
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
        // With the system's separators, as the system reports a program's path.
        const fs::path uninstaller = (dir / "a/b/c/d/uninstall.exe").make_preferred();

        const fs::path reached = sr::remove_folder_levels(uninstaller.wstring(), c.levels);

        for (const char* g : c.gone)
            EXPECT_FALSE(fs::exists(dir / g)) << g;
        for (const char* k : c.kept)
            EXPECT_TRUE(fs::exists(dir / k)) << k;
        EXPECT_EQ(reached, c.last_reached ? (dir / c.last_reached).make_preferred() : uninstaller);
    }
}

// Folders whose full path passes MAX_PATH, as the folders above an image
// whose record named it in short form may.
TEST(remove_folder_levels, removes_folders_longer_than_max_path) {
    const hm_test::temp_dir dir;
    const fs::path top = (dir / "long").make_preferred();
    const fs::path deep = top / std::wstring(120, L'x') / std::wstring(120, L'y');
    const std::wstring deep_file = deep.wstring() + L"\\uninstall.exe";
    ASSERT_GT(deep_file.size(), static_cast<std::size_t>(MAX_PATH));
    ASSERT_TRUE(fs::create_directories(L"\\\\?\\" + deep.wstring()));

    EXPECT_EQ(sr::remove_folder_levels(deep_file, 2), deep.parent_path().wstring());

    EXPECT_FALSE(fs::exists(deep.parent_path()));
    EXPECT_TRUE(fs::exists(top));
}

// The climb's paths: one folder up, stopping at a root (a bare "C:" would
// name the drive's current folder), and the form without the length limit.
TEST(climb_paths, stop_at_a_root_and_lift_the_length_limit_only_once) {
    using rule = std::wstring (*)(const std::wstring&);
    const struct {
        rule apply;
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {sr::parent_folder, L"C:\\a\\b\\u.exe", L"C:\\a\\b"},
        {sr::parent_folder, L"C:\\a", L"C:\\"},
        {sr::parent_folder, L"C:\\", L"C:\\"},
        {sr::parent_folder, L"\\\\?\\C:\\a", L"\\\\?\\C:\\"},
        {sr::parent_folder, L"\\\\server\\share\\a", L"\\\\server\\share"},
        {sr::extended_path, L"C:\\a\\u.exe", L"\\\\?\\C:\\a\\u.exe"},
        {sr::extended_path, L"\\\\server\\share\\u.exe", L"\\\\?\\UNC\\server\\share\\u.exe"},
        {sr::extended_path, L"\\\\?\\C:\\a\\u.exe", L"\\\\?\\C:\\a\\u.exe"},
        {sr::extended_path, L"\\\\.\\C:\\a\\u.exe", L"\\\\.\\C:\\a\\u.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.apply(c.path), c.expected) << hm_test::utf8(c.path);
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

// A handle for one check: a copy of `source` that the check may keep and
// close, inheritable or not, with the same rights or only `access`. Null and
// pseudo handles stand for themselves.
HANDLE copy_for_check(HANDLE source, bool inheritable, DWORD access = 0) {
    if (!source || source == GetCurrentProcess())
        return source;
    hm_test::unique_handle copy = hm_test::inheritable_copy(source, access);
    if (!inheritable && !SetHandleInformation(copy.get(), HANDLE_FLAG_INHERIT, 0))
        throw std::runtime_error("SetHandleInformation failed");
    return copy.release();
}

// The check's answer for `process` and `exe_path`; the handle is the
// answer's to close, or else closed here.
std::optional<sr::checked_record> checked(HANDLE process, const std::wstring& exe_path, std::int32_t dir_levels = 0) {
    uninstall::self_removal_record record = record_of(process, exe_path);
    record.dir_levels = dir_levels;
    std::optional<sr::checked_record> answer = sr::check_record(record);
    if (!answer && process && process != GetCurrentProcess())
        CloseHandle(process);
    return answer;
}

// Comparing two files asks for their volume, which the emulator cannot
// answer once this process has started a thread (the test framework starts
// one for SCOPED_TRACE). The program that ships checks its record in a
// process of one thread, as self_removal_test runs it.
constexpr const char* volume_query_hangs = "the emulator hangs a volume query once a second thread has started";

// The same file, by what the file system says of two handles to it.
bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first, second;
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// The command line's values count only as inherited handles of their kind;
// one that does not check out is neither used nor closed, since it may be a
// handle of the program's own. Asking an event or a semaphore what it is
// takes nothing from it.
TEST(take_handles, keeps_only_inherited_handles_of_their_kind) {
    const hm_test::temp_dir dir;
    uninstall::self_removal_record sent{};
    const hm_test::published_record whole(sent);
    const hm_test::published_record short_one(sent, sizeof sent - 1, dir / "short record.bin");
    const hm_test::unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const hm_test::unique_handle semaphore(CreateSemaphoreW(nullptr, 1, 1, nullptr));
    ASSERT_TRUE(event);
    ASSERT_TRUE(semaphore);
    const struct {
        const char* name;
        HANDLE mapping;
        bool mapping_inheritable;
        HANDLE event;
        bool event_inheritable;
        bool taken;
    } cases[] = {
        {"an inherited mapping and event", whole.mapping(), true, event.get(), true, true},
        {"a mapping that was not inherited", whole.mapping(), false, event.get(), true, false},
        {"an event that was not inherited", whole.mapping(), true, event.get(), false, false},
        {"a mapping shorter than the record", short_one.mapping(), true, event.get(), true, false},
        {"a semaphore for the event", whole.mapping(), true, semaphore.get(), true, false},
        {"an event for the mapping", event.get(), true, event.get(), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HANDLE mapping = copy_for_check(c.mapping, c.mapping_inheritable);
        const HANDLE released = copy_for_check(c.event, c.event_inheritable);
        const std::wstring arguments = uninstall::format_self_removal_arguments({mapping, released});

        const std::optional<sr::handed_handles> taken = sr::take_handles(arguments.c_str());

        EXPECT_EQ(taken.has_value(), c.taken);
        if (taken) {
            EXPECT_EQ(taken->mapping.handle(), mapping);
            EXPECT_EQ(taken->event.handle(), released);
        } else {
            DWORD flags = 0;
            EXPECT_TRUE(GetHandleInformation(mapping, &flags)) << "a handle that did not check out was closed";
            EXPECT_TRUE(GetHandleInformation(released, &flags)) << "a handle that did not check out was closed";
            CloseHandle(mapping);
            CloseHandle(released);
        }
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the event was set";
        ASSERT_EQ(WaitForSingleObject(semaphore.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0))
            << "the semaphore lost its count";
        ReleaseSemaphore(semaphore.get(), 1, nullptr);
    }
}

// Only the handle decides: whatever the record's path names, the file held
// is the one that the process runs from, and a record whose handle is not an
// inherited one of a live process leads to nothing.
TEST(record_check, passes_only_an_inherited_handle_of_a_live_process_and_holds_its_image) {
    if (hm_test::wine::breaks_older_threads_in_exceptions())
        GTEST_SKIP() << volume_query_hangs;
    const hm_test::temp_dir dir;
    const fs::path uninstaller = (dir / "Uninstaller Folder" / "uninstall.exe").make_preferred();
    place_stand_in(uninstaller);
    const fs::path other = (dir / "other.exe").make_preferred();
    hm_test::write_file(other, "MZ");

    running_stand_in running(uninstaller);
    running_stand_in ended(uninstaller);
    ended.end();
    const hm_test::unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);

    const struct {
        const char* name;
        HANDLE source;
        bool inheritable;
        DWORD access;  // 0: the same as the source's
        std::wstring exe_path;
        bool passes;
    } cases[] = {
        {"the running process, its own file named", running.handle(), true, 0, uninstaller.wstring(), true},
        {"the running process, another file named", running.handle(), true, 0, other.wstring(), true},
        {"the running process, no file named", running.handle(), true, 0, (dir / "missing.exe").wstring(), true},
        {"the running process, a folder named", running.handle(), true, 0, dir.path().wstring(), true},
        {"no handle", nullptr, true, 0, uninstaller.wstring(), false},
        {"this process's pseudo handle naming this program", GetCurrentProcess(), true, 0,
         hm_test::helper_program("self_remover_test.exe").wstring(), false},
        {"a handle that was not inherited", running.handle(), false, 0, uninstaller.wstring(), false},
        {"a process that has ended", ended.handle(), true, 0, uninstaller.wstring(), false},
        {"a handle without the right to ask for the program", running.handle(), true, SYNCHRONIZE,
         uninstaller.wstring(), false},
        {"an event, not a process", event.get(), true, 0, uninstaller.wstring(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<sr::checked_record> answer =
            checked(copy_for_check(c.source, c.inheritable, c.access), c.exe_path, 2);
        ASSERT_EQ(answer.has_value(), c.passes);
        if (!answer)
            continue;
        // What the work goes on with: the process's own file, held, and its
        // place by the system's name for it.
        EXPECT_EQ(answer->dir_levels, 2);
        EXPECT_TRUE(fs::equivalent(answer->image_path, uninstaller)) << hm_test::utf8(answer->image_path);
        const hm_test::unique_handle uninstaller_file(
            CreateFileW(uninstaller.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(same_file(answer->file.handle(), uninstaller_file.get()));
    }
    EXPECT_EQ(hm_test::read_file(other), "MZ");
}

// An inherited event or semaphore that is not a process is never waited on:
// a wait would take the signal from whoever shares the object.
TEST(record_check_of_other_objects, leaves_the_signal_of_one_that_is_inherited_alone) {
    const hm_test::temp_dir dir;
    const fs::path uninstaller = (dir / "uninstall.exe").make_preferred();
    place_stand_in(uninstaller);
    const struct {
        const char* name;
        hm_test::unique_handle object;
    } cases[] = {
        {"a set auto-reset event", hm_test::unique_handle(CreateEventW(nullptr, FALSE, TRUE, nullptr))},
        {"a semaphore with a count of 1", hm_test::unique_handle(CreateSemaphoreW(nullptr, 1, 1, nullptr))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.object);
        EXPECT_FALSE(checked(copy_for_check(c.object.get(), true), uninstaller.wstring()));
        EXPECT_EQ(WaitForSingleObject(c.object.get(), 0), WAIT_OBJECT_0) << "the check took the signal";
    }
}

TEST(delete_uninstaller_file, deletes_the_file_held_once_the_uninstaller_has_ended) {
    if (hm_test::wine::breaks_older_threads_in_exceptions())
        GTEST_SKIP() << volume_query_hangs;
    const hm_test::temp_dir dir;
    const fs::path file = (dir / "uninstall.exe").make_preferred();
    place_stand_in(file);
    running_stand_in uninstaller(file);
    std::optional<sr::checked_record> held = checked(copy_for_check(uninstaller.handle(), true), file.wstring());
    ASSERT_TRUE(held);
    // The uninstaller ends only once the deletion waits for it: its image is
    // then still being unmapped, which the deletion must outlast.
    std::thread finish([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        uninstaller.end();
    });

    sr::delete_uninstaller_file(*held);
    finish.join();

    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(held->process) << "the inherited handle was not closed";
    EXPECT_FALSE(held->file) << "the file's handle was not closed";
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
