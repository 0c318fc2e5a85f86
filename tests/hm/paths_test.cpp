/*
 * Tests path helpers under hm::fs and hm::scope_exit. The helpers cover lexical normalisation,
 * completion from the current directory, comparing two locations, case-blind comparison, existence
 * checks that do not throw, fully qualified paths, reserved device names, fresh temporary names,
 * the system temporary folder, the program's own path and data folders. Two helper classes change
 * process-wide state, the current directory and one environment variable, and restore it in their
 * destructors, so their lifetimes must not overlap with other code that relies on that state.
 * Tests that need real files get a fresh temporary folder through the paths_in_temp_dir fixture.
 */
#include "hm/fs/device_name.hpp"
#include "hm/fs/exists.hpp"
#include "hm/fs/fully_qualified.hpp"
#include "hm/fs/known_folders.hpp"
#include "hm/fs/module_path.hpp"
#include "hm/fs/normalize.hpp"
#include "hm/fs/same_location.hpp"
#include "hm/fs/temp_path.hpp"
#include "hm/scope_exit.hpp"

#include "support/files.hpp"
#include "support/temp_dir.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace bfs = boost::filesystem;

// Process-wide settings changed for one test and given back at its end.
class current_directory {
public:
    // Saves the current directory before switching, and the destructor switches back.
    explicit current_directory(const bfs::path& path) : saved_(bfs::current_path()) { bfs::current_path(path); }
    current_directory(const current_directory&) = delete;
    current_directory& operator=(const current_directory&) = delete;
    ~current_directory() { bfs::current_path(saved_); }

private:
    bfs::path saved_;
};

class environment_variable {
public:
    environment_variable(const wchar_t* name, const std::wstring& value) : name_(name) {
        // A zero size means the variable is unset, so saved_ stays empty and the destructor
        // removes the variable instead of setting it empty. Otherwise size counts the terminating
        // null: for a 4-character value the first call returns 5, the second returns 4, and resize
        // trims to 4.
        if (const DWORD size = GetEnvironmentVariableW(name, nullptr, 0)) {
            std::wstring old(size, L'\0');
            old.resize(GetEnvironmentVariableW(name, old.data(), size));
            saved_ = old;
        }
        SetEnvironmentVariableW(name, value.c_str());
    }
    environment_variable(const environment_variable&) = delete;
    environment_variable& operator=(const environment_variable&) = delete;
    // Passing null to SetEnvironmentVariableW deletes the variable.
    ~environment_variable() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }

private:
    // Not copied, so the string must outlive the object; the tests pass literals.
    const wchar_t* name_;
    std::optional<std::wstring> saved_;
};

static_assert(!std::is_copy_constructible_v<hm::scope_exit<void (*)()>>, "a copy would run the clean-up twice");
static_assert(!std::is_copy_assignable_v<hm::scope_exit<void (*)()>>);

// Three exits are checked: the normal end of the scope, an exception, and a guard switched off by
// clearing active.
TEST(scope_exit, runs_once_on_every_way_out_unless_inactive) {
    int runs = 0;
    {
        hm::scope_exit guard{[&runs] { ++runs; }};
    }
    EXPECT_EQ(runs, 1);

    try {
        hm::scope_exit guard{[&runs] { ++runs; }};
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(runs, 2) << "ran before the handler";
    }

    {
        hm::scope_exit guard{[&runs] { ++runs; }};
        guard.active = false;
    }
    EXPECT_EQ(runs, 2);
}

struct lexical_case {
    const wchar_t* input;
    const wchar_t* expected;
};

TEST(normalize, resolves_dots_lexically_and_leaves_what_it_cannot_resolve) {
    // Dot elements are removed and ".." cancels the element before it. In a relative path a ".."
    // that cannot be resolved is kept, so a\..\..\b becomes ..\b. Where a rooted drive path would
    // climb above its root, the whole input comes back unchanged, separators included. Inputs
    // beginning with a single separator also come back unchanged in these cases.
    const lexical_case cases[] = {
        {L"", L""},
        {L"a\\b\\..\\c", L"a\\c"},
        {L"a/./b/", L"a\\b"},
        {L"a//b", L"a\\b"},
        {L"a\\..\\..\\b", L"..\\b"},
        {L"..\\..\\a", L"..\\..\\a"},
        {L"a\\..", L""},
        {L".", L""},
        {L"a\\...\\..\\b", L"a\\b"},  // only "." and ".." mean something
        {L"a\\.x\\..\\b", L"a\\b"},
        {L"C:", L"C:"},
        {L"C:\\", L"C:\\"},
        {L"C:/x/../y", L"C:\\y"},
        {L"C:\\a\\..", L"C:\\"},
        {L"C:\\a\\..\\..\\b", L"C:\\a\\..\\..\\b"},
        {L"C:/a/../../b", L"C:/a/../../b"},  // unchanged means separators too
        {L"C:\\..", L"C:\\.."},
        {L"C:a\\..\\b", L"C:b"},
        {L"C:..\\a", L"C:..\\a"},
        {L"\\a\\..\\b", L"\\a\\..\\b"},
        {L"/a/b", L"/a/b"},
        {L"//server/share/../x", L"\\\\server\\x"},
        {L"\\\\server\\share\\a\\.\\b", L"\\\\server\\share\\a\\b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hm::fs::normalize(c.input).native(), c.expected) << "input: " << bfs::path(c.input).string();
}

class paths_in_temp_dir : public ::testing::Test {
protected:
    // A fresh temporary folder for each test, made by temp_dir.
    hm_test::temp_dir dir;
};

TEST_F(paths_in_temp_dir, absolute_path_completes_from_the_current_directory) {
    // Relative inputs complete from dir and are normalised. A leading separator takes the drive of
    // the current directory, which these cases expect to be C:.
    const current_directory in(dir.path());
    const std::wstring base = dir.path().native();

    const struct {
        std::wstring input;
        std::wstring expected;
    } cases[] = {
        {L"b\\..\\c", base + L"\\c"},
        {L".", base},
        {L"C:/x/./y", L"C:\\x\\y"},
        {L"\\x\\..\\y", L"C:\\y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hm::fs::absolute_path(c.input).native(), c.expected) << bfs::path(c.input).string();

    // One ".." for each name below the drive, and one more: the completed
    // path climbs above its root and comes back as completed.
    const bfs::path below_drive = dir.path().relative_path();
    // For C:\T\d, relative_path is T\d with two names, so the loop adds three "..\" and gives
    // ..\..\..\x.
    const auto names_below_drive = std::distance(below_drive.begin(), below_drive.end());
    std::wstring above_root;
    for (auto i = names_below_drive; i >= 0; --i)
        above_root += L"..\\";
    above_root += L"x";
    // The expected result is the unresolved text appended to base, matching the rule that a climb
    // above the root is left as it is.
    EXPECT_EQ(hm::fs::absolute_path(above_root).native(), base + L"\\" + above_root);
}

TEST_F(paths_in_temp_dir, same_location_asks_the_file_system_and_else_compares_texts) {
    hm_test::write_file(dir / "file", "x");
    bfs::create_directory(dir / "Folder");
    const current_directory in(dir.path());

    // Each case is checked in both orders, so same_location must be symmetric.
    struct {
        bfs::path a;
        bfs::path b;
        bool expected;
        const char* why;
    } const cases[] = {
        {dir / "Dir\\Sub", dir / "dir\\sub\\", true, "neither exists: texts compared, case ignored"},
        {dir / "Dir\\..\\missing", dir / "missing", true, "neither exists: \"..\" resolved"},
        {"missing", dir / "MISSING", true, "neither exists: relative completed from the current directory"},
        {dir / "missing1", dir / "missing2", false, "neither exists, texts differ"},
        {dir / "file", dir / "FILE", true, "the file system finds them the same"},
        {dir / "Folder", dir / "folder\\.", true, "the file system finds them the same"},
        {"file", dir / "file", true, "relative and absolute name of one file"},
        {dir / "file", dir / "Folder", false, "both exist, different"},
        {dir / "file", dir / "file\\", false, "only one exists, although the texts agree"},
        {dir / "missing\\..\\..", dir / "missing\\..\\..", true, "identical text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hm::fs::same_location(c.a, c.b), c.expected) << c.a.string() << " | " << c.b.string() << ": " << c.why;
        EXPECT_EQ(hm::fs::same_location(c.b, c.a), c.expected) << c.b.string() << " | " << c.a.string() << ": " << c.why;
    }
}

TEST(iequal, compares_whole_elements_case_ignored) {
    // Case is folded beyond ASCII too, as the accented pair shows, and strings of different length
    // never match.
    EXPECT_TRUE(hm::fs::iequal(L"Program Files", L"PROGRAM files"));
    EXPECT_TRUE(hm::fs::iequal(L"\u00c9t\u00e9", L"\u00e9T\u00c9"));
    EXPECT_TRUE(hm::fs::iequal(L"", L""));
    EXPECT_FALSE(hm::fs::iequal(L"abc", L"abd"));
    EXPECT_FALSE(hm::fs::iequal(L"ab", L"abc")) << "a prefix is not equal";
    EXPECT_FALSE(hm::fs::iequal(L"abc", L"ab"));
}

TEST_F(paths_in_temp_dir, exists_nothrow_answers_false_for_errors) {
    hm_test::write_file(dir / "file", "x");
    bfs::create_directory(dir / "folder");

    EXPECT_TRUE(hm::fs::exists_nothrow(dir / "file"));
    EXPECT_TRUE(hm::fs::exists_nothrow(dir / "folder"));
    EXPECT_FALSE(hm::fs::exists_nothrow(dir / "missing"));
    EXPECT_FALSE(hm::fs::exists_nothrow(dir / "missing\\child"));
    EXPECT_FALSE(hm::fs::exists_nothrow(dir / "file\\child"));
    // '<' is not allowed in names, so the query fails, and exists_nothrow turns that failure into
    // false.
    EXPECT_FALSE(hm::fs::exists_nothrow(dir / "bad<name"));

    // Wine answers a device name with an error that Boost does not count as
    // "not found" (measured: ERROR_INVALID_HANDLE), so its throwing test throws.
    const bfs::path device = L"CON";
    EXPECT_THROW(bfs::exists(device), bfs::filesystem_error);
    EXPECT_NO_THROW(EXPECT_FALSE(hm::fs::exists_nothrow(device)));
}

// True when name is prefix, then exactly digits hexadecimal characters, then suffix. For
// hm-1a2b3.tmp with prefix hm-, 5 digits and suffix .tmp, the sizes 3+5+4 give 12, and the first
// non-hex character after index 3 is at 8, where the suffix begins.
bool is_drawn_name(const std::wstring& name, const std::wstring& prefix, std::size_t digits, const std::wstring& suffix) {
    return name.size() == prefix.size() + digits + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           name.find_first_not_of(L"0123456789abcdefABCDEF", prefix.size()) == name.size() - suffix.size();
}

TEST(is_fully_qualified, takes_only_paths_that_need_no_current_folder_or_drive) {
    const struct {
        const wchar_t* path;
        bool expected;
    } cases[] = {
        {L"C:\\P\\app.exe", true},
        {L"c:/P/app.exe", true},
        {L"C:\\", true},
        {L"\\\\server\\share\\app.exe", true},
        {L"\\\\?\\C:\\P\\app.exe", true},
        {L"\\\\?\\UNC\\server\\share", true},
        {L"", false},
        {L"app.exe", false},
        {L".\\app.exe", false},
        {L"..\\app.exe", false},
        {L"C:app.exe", false},
        {L"C:", false},
        {L"\\P\\app.exe", false},
        {L"\\\\", false},
        {L"\\\\.\\C:\\P\\app.exe", false},
        {L"\\\\.\\COM1", false},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\app.exe", false},
        {L"\\\\?\\C:/P/app.exe", false},
        {L"\\\\?\\UNC\\", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hm::fs::is_fully_qualified(c.path), c.expected) << bfs::path(c.path).string();
}

TEST(has_device_name, finds_a_reserved_device_name_in_any_element) {
    // A device name counts in any element and in any case, including with an extension, trailing
    // spaces or dots, or a colon after it. After COM and LPT, the superscript digits U+00B9 and
    // U+00B3 count, but U+00B4 does not. Names that only contain a device name, COM10, LPT0 and an
    // empty path do not count.
    const struct {
        const wchar_t* path;
        bool expected;
    } cases[] = {
        {L"C:\\T\\P\\lpt2.txt", true},
        {L"C:\\T\\P\\LPT2:", true},
        {L"C:\\T\\P\\LPT2 .", true},
        {L"C:\\T\\P\\lpt2 .txt", true},
        {L"C:\\T\\P\\LPT2...", true},
        {L"C:\\T\\P\\LPT2:stream", true},
        {L"C:/LPT2", true},
        {L"C:\\T\\LPT2\\file.txt", true},
        {L"C:\\T\\P\\con", true},
        {L"C:\\T\\P\\Prn.log", true},
        {L"C:\\T\\P\\aux.h", true},
        {L"C:\\T\\P\\NUL", true},
        {L"C:\\T\\P\\com1", true},
        {L"C:\\T\\P\\COM9.dat", true},
        {L"C:\\T\\P\\lpt1", true},
        {L"C:\\T\\P\\COM\u00B9", true},
        {L"C:\\T\\P\\lpt\u00B3.txt", true},
        {L"\\\\?\\C:\\T\\nul", true},
        {L"\\\\server\\share\\con.txt", true},
        {L"C:\\T\\P\\file.txt", false},
        {L"C:\\T\\P\\console.txt", false},
        {L"C:\\T\\P\\xcon", false},
        {L"C:\\T\\P\\con_", false},
        {L"C:\\T\\P\\ con", false},
        {L"C:\\T\\P\\com10", false},
        {L"C:\\T\\P\\com", false},
        {L"C:\\T\\P\\lpt0", false},
        {L"C:\\T\\P\\com\u00B4", false},
        {L"C:\\T\\P\\my.con", false},
        {L"C:\\T\\nul-folder\\a", false},
        {L"C:\\T\\P\\", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hm::fs::has_device_name(c.path), c.expected) << bfs::path(c.path).string();
}

TEST(unique_temp_path, draws_a_fresh_name_in_the_temporary_folder) {
    const bfs::path temp = bfs::temp_directory_path();
    for (int call = 0; call < 2; ++call) {
        // Each % is replaced by a hexadecimal digit, as is_drawn_name checks. The name lies in the
        // temporary folder, and no file is created.
        const bfs::path drawn = hm::fs::unique_temp_path(L"hm-%%%%%.tmp");
        EXPECT_EQ(drawn.parent_path(), temp);
        EXPECT_TRUE(is_drawn_name(drawn.filename().native(), L"hm-", 5, L".tmp")) << drawn.string();
        EXPECT_FALSE(bfs::exists(drawn)) << "nothing is created";
    }
}

TEST_F(paths_in_temp_dir, unique_temp_path_never_returns_an_existing_name) {
    // TMP points at dir, so draws land inside it.
    const environment_variable tmp(L"TMP", dir.path().native());
    // All sixteen names of the model but one exist, so most draws collide.
    const auto name = [](wchar_t digit) { return std::wstring(L"hm-") + digit + L".tmp"; };
    // Only hm-7.tmp stays free among the sixteen names that the one-% model allows.
    const wchar_t free_digit = L'7';
    for (const wchar_t digit : std::wstring(L"0123456789abcdef"))
        if (digit != free_digit)
            hm_test::write_file(dir / name(digit), "");

    // Five calls all lucky without the test of existence: one in a million.
    for (int call = 0; call < 5; ++call)
        EXPECT_EQ(hm::fs::unique_temp_path(L"hm-%.tmp"), dir / name(free_digit));
}

// The user's environment is the user's to change: none of the variables
// that name temporary or Windows folders moves the system's own.
TEST_F(paths_in_temp_dir, system_temp_dir_is_temp_in_the_windows_folder_whatever_the_environment) {
    wchar_t windows[MAX_PATH];
    // Reads the real Windows folder before the variables are redirected, so the expectation does
    // not depend on them.
    const UINT length = GetSystemWindowsDirectoryW(windows, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, static_cast<UINT>(MAX_PATH));
    const bfs::path expected = bfs::path(windows) / L"Temp";
    EXPECT_TRUE(bfs::is_directory(expected));

    // All four variables point at dir, and system_temp_dir must still answer the Windows folder's
    // Temp. The destructors restore the variables in reverse order.
    const environment_variable tmp(L"TMP", dir.path().native());
    const environment_variable temp(L"TEMP", dir.path().native());
    const environment_variable windir(L"windir", dir.path().native());
    const environment_variable system_root(L"SystemRoot", dir.path().native());
    EXPECT_EQ(hm::fs::system_temp_dir(), expected);
}

TEST(module_path, is_the_full_path_of_the_running_program) {
    // 32768 characters cover the longest extended-length path, so the name cannot be cut short.
    std::vector<wchar_t> buffer(32768);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    ASSERT_GT(length, 0u);
    EXPECT_EQ(hm::fs::module_path().native(), std::wstring(buffer.data(), length));
    // The test binary is paths_test.exe.
    EXPECT_EQ(hm::fs::module_path().filename(), "paths_test.exe");
}

// Here rather than in known_folders_test, whose process must begin with a
// failing query.
TEST(known_folder_path, maker_folders_lie_under_their_known_folders) {
    // Each data folder is its known folder plus the same fixed subfolder name. The two must
    // differ, and they must be absolute.
    EXPECT_EQ(hm::fs::program_data_dir(), hm::fs::known_folder_path(FOLDERID_ProgramData) / L"Harkmoor");
    EXPECT_EQ(hm::fs::roaming_data_dir(), hm::fs::known_folder_path(FOLDERID_RoamingAppData) / L"Harkmoor");
    EXPECT_NE(hm::fs::program_data_dir(), hm::fs::roaming_data_dir());
    EXPECT_TRUE(hm::fs::program_data_dir().is_absolute());
}

}  // namespace
