#include "uninstall/install_log.hpp"

#include "hm/product.hpp"
#include "support/current_directory.hpp"
#include "support/files.hpp"
#include "support/handle.hpp"
#include "support/install_log_file.hpp"
#include "support/process.hpp"
#include "support/registry_fixture.hpp"
#include "support/temp_dir.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using hm_test::log_item;

constexpr std::int32_t folder = uninstall::install_log::folder_kind;
constexpr std::int32_t file = 1;
constexpr std::int32_t uninstall_key = uninstall::install_log::uninstall_key_kind;
constexpr std::int32_t recorded = uninstall::install_log::recorded_kind;
constexpr std::int32_t recorded_too = uninstall::install_log::recorded_too_kind;

constexpr hm::product_code brelvane_7 = 0x0307;
const std::wstring product_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brelvane 7";

// A tree built inside the test's own temporary folder; the product is set as
// the uninstaller object sets it.
class remove_items : public testing::Test {
protected:
    remove_items() { hm::current_product = brelvane_7; }

    std::wstring at(const fs::path& relative) const { return (root / relative).wstring(); }

    std::wstring make_folder(const fs::path& relative) const {
        fs::create_directories(root / relative);
        return at(relative);
    }

    std::wstring make_file(const fs::path& relative) const {
        fs::create_directories((root / relative).parent_path());
        hm_test::write_file(root / relative, "x");
        return at(relative);
    }

    // Through a log file and the reader, as the uninstaller gets its list.
    void fill(uninstall::install_log& log, const std::vector<log_item>& items) {
        const fs::path file = root / (L"Uninstall" + std::to_wstring(logs_written++) + L".ulog");
        hm_test::write_install_log(file, items);
        log.read(file.c_str());
        std::size_t entries = 0;
        for (auto* e = log.first; e; e = e->next)
            ++entries;
        EXPECT_EQ(entries, items.size()) << row << ": the reader did not take the whole log";
    }

    // Carries out `items` with `executable` as the running executable's path.
    bool remove(const std::vector<log_item>& items, bool keep_private = false, const std::wstring& executable = {}) {
        uninstall::install_log log;
        fill(log, items);
        dir_levels = -1;
        const bool result = log.remove_items(&dir_levels, keep_private, executable);
        EXPECT_EQ(log.first, nullptr) << row;
        EXPECT_EQ(log.last, nullptr) << row;
        return result;
    }

    hm_test::temp_dir root;
    int dir_levels = -1;
    int logs_written = 0;
    // The table row being carried out, named by each check instead of
    // SCOPED_TRACE: the framework starts a watcher thread with a thread's
    // first trace, and on the emulator that runs the i686 build the older
    // thread's next volume query or exception then hangs or crashes it
    // (hm_test::wine::breaks_older_threads_in_exceptions).
    std::string row;
};

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST_F(remove_items, an_empty_list_counts_nothing_and_answers_true) {
    EXPECT_TRUE(remove({}, false, at("P\\uninstall.exe")));
    EXPECT_EQ(dir_levels, 0);
}

// The uninstaller stand-in lives in P\B\U: its file there is not in the log,
// so U stays, as it does while the real uninstaller runs from it.
struct chain_case {
    const char* name;
    std::vector<log_item> log;  // paths relative to the tree
    bool keep_private;
    int expected_levels;
    std::vector<std::wstring> staying_folders;
};

TEST_F(remove_items, counts_the_own_folder_and_each_logged_folder_above_it_that_fails_in_turn) {
    const std::vector<chain_case> cases = {
        {"folders before their contents",
         {{folder, 0, L"P"}, {folder, 0, L"P\\B"}, {folder, 0, L"P\\B\\U"}, {file, 0, L"P\\B\\U\\readme.txt"}},
         false,
         3,
         {L"P", L"P\\B", L"P\\B\\U"}},
        {"a parent logged after its child ends the chain",
         {{folder, 0, L"P"}, {folder, 0, L"P\\B\\U"}, {folder, 0, L"P\\B"}},
         false,
         1,
         {L"P", L"P\\B", L"P\\B\\U"}},
        {"an unlogged link ends the chain",
         {{folder, 0, L"P"}, {folder, 0, L"P\\B\\U"}},
         false,
         1,
         {L"P", L"P\\B\\U"}},
        {"a kept private file in a sibling folder",
         {{folder, 0, L"P"},
          {folder, 0, L"P\\B"},
          {folder, 0, L"P\\B\\U"},
          {folder, 0, L"P\\B\\Data"},
          {file, 3, L"P\\B\\Data\\private.ini"}},
         true,
         3,
         {L"P", L"P\\B", L"P\\B\\U", L"P\\B\\Data"}},
        {"a sibling folder held by a foreign file",
         {{folder, 0, L"P"},
          {folder, 0, L"P\\Other"},
          {folder, 0, L"P\\Empty"},
          {folder, 0, L"P\\B"},
          {folder, 0, L"P\\B\\U"}},
         false,
         3,
         {L"P", L"P\\Other", L"P\\B", L"P\\B\\U"}},
    };
    for (const chain_case& c : cases) {
        row = c.name;
        hm_test::temp_dir tree;
        const auto in_tree = [&](const std::wstring& relative) { return (tree / relative).wstring(); };
        fs::create_directories(tree / L"P\\B\\U");
        fs::create_directories(tree / L"P\\Other");
        hm_test::write_file(tree / L"P\\B\\U\\uninstall.exe", "stand-in");
        hm_test::write_file(tree / L"P\\Other\\foreign.txt", "not ours");
        std::vector<log_item> log;
        for (const log_item& item : c.log) {
            if (item.kind == folder)
                fs::create_directories(tree / item.path);
            else
                hm_test::write_file(tree / item.path, "x");
            log.push_back({item.kind, item.category, in_tree(item.path)});
        }

        EXPECT_TRUE(remove(log, c.keep_private, in_tree(L"P\\B\\U\\uninstall.exe"))) << row;
        EXPECT_EQ(dir_levels, c.expected_levels) << row;
        for (const log_item& item : c.log) {
            const bool kept_file = item.kind == file && item.category == 3 && c.keep_private;
            const bool stays = kept_file || std::find(c.staying_folders.begin(), c.staying_folders.end(),
                                                      item.path) != c.staying_folders.end();
            EXPECT_EQ(exists(in_tree(item.path)), stays) << row << ": " << item.path;
        }
        EXPECT_TRUE(exists(in_tree(L"P\\B\\U\\uninstall.exe"))) << row;
        EXPECT_TRUE(exists(in_tree(L"P\\Other\\foreign.txt"))) << row;
    }
}

TEST_F(remove_items, counts_nothing_from_an_executable_path_too_long_to_be_taken_whole) {
    // Cut at 259 characters, inside the name of its folder, the executable's
    // path would name the folder above as its own, to be counted in its place.
    const std::wstring p = make_folder("P");
    const std::size_t room = MAX_PATH - p.size();
    ASSERT_GT(room, 1u);
    ASSERT_LE(room, 255u) << "longer than a name may be";
    const std::wstring u = make_folder(L"P\\" + std::wstring(room, L'u'));
    const std::wstring executable = make_file(L"P\\" + std::wstring(room, L'u') + L"\\uninstall.exe");
    ASSERT_GE(u.size(), std::size_t{MAX_PATH});

    EXPECT_TRUE(remove({{folder, 0, p}, {folder, 0, u}}, false, executable));
    EXPECT_EQ(dir_levels, 0);
    EXPECT_TRUE(exists(u));
}

struct category_case {
    std::int32_t kind;
    std::int32_t category;
    bool keep_private;
    bool deleted;
};

TEST_F(remove_items, files_are_deleted_by_category_and_the_choice_to_keep_private_ones) {
    const std::vector<category_case> cases = {
        {1, -1, false, true}, {2, -1, true, true},  {3, 0, false, true},  {4, 0, true, true},
        {1, 1, false, true},  {2, 1, true, true},   {3, 2, false, false}, {4, 2, true, false},
        {1, 3, false, true},  {2, 3, true, false},  {3, 4, true, true},   {4, 254, true, true},
    };
    for (const bool keep_private : {false, true}) {
        std::vector<log_item> log;
        std::vector<std::pair<std::wstring, bool>> expected;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const category_case& c = cases[i];
            if (c.keep_private != keep_private)
                continue;
            const std::wstring path = make_file(L"keep" + std::to_wstring(keep_private) + L"\\f" + std::to_wstring(i));
            log.push_back({c.kind, c.category, path});
            expected.emplace_back(path, c.deleted);
        }
        EXPECT_TRUE(remove(log, keep_private));
        for (const auto& [path, deleted] : expected)
            EXPECT_EQ(exists(path), !deleted) << path << " keep_private " << keep_private;
    }
}

// Logged names whose plain deletion is refused, because the file is
// read-only or held open. A name may also be a second name (a hard link) of
// a file outside the log, which a standard user can put where a logged file
// is missing: only the logged name may go, and the other file must keep its
// content and every attribute. Another logged file is always deleted.
struct refused_case {
    const char* name;
    bool foreign;    // the logged name is a hard link to a file outside the log
    bool held_open;  // by a handle that does not share deletion
    bool answer;
    bool name_stays;
};

TEST_F(remove_items, a_name_whose_deletion_is_refused_goes_alone_and_leaves_every_attribute) {
    const DWORD flags = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const std::vector<refused_case> cases = {
        {"second name of a foreign read-only hidden system file", true, false, true, false},
        {"read-only hidden system file with one name", false, false, true, false},
        {"read-only hidden system file held open", false, true, false, true},
    };
    for (const refused_case& c : cases) {
        row = c.name;
        const hm_test::temp_dir tree;
        const fs::path foreign = tree / "foreign.dat";
        const fs::path logged = tree / "P" / "logged.dll";
        const fs::path other = tree / "P" / "other.dll";
        fs::create_directories(logged.parent_path());
        hm_test::write_file(other, "x");
        hm_test::write_file(c.foreign ? foreign : logged, "content");
        ASSERT_TRUE(SetFileAttributesW((c.foreign ? foreign : logged).c_str(), flags)) << row;
        if (c.foreign) {
            ASSERT_TRUE(CreateHardLinkW(logged.c_str(), foreign.c_str(), nullptr)) << row << ": " << GetLastError();
        }
        const DWORD attributes_before = GetFileAttributesW(logged.c_str());
        ASSERT_EQ(attributes_before & flags, flags) << row;
        hm_test::unique_handle held;
        if (c.held_open) {
            const HANDLE handle = CreateFileW(logged.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(handle, INVALID_HANDLE_VALUE) << row;
            *held.out() = handle;
        }

        EXPECT_EQ(remove({{file, 0, other.wstring()}, {file, 0, logged.wstring()}}), c.answer) << row;
        const DWORD logged_after = GetFileAttributesW(logged.c_str());
        held = hm_test::unique_handle();

        EXPECT_FALSE(exists(other.wstring())) << row;
        EXPECT_EQ(logged_after != INVALID_FILE_ATTRIBUTES, c.name_stays) << row;
        if (c.name_stays) {
            EXPECT_EQ(logged_after, attributes_before) << row << ": the file stays with other attributes";
        }
        if (c.foreign) {
            EXPECT_EQ(GetFileAttributesW(foreign.c_str()), attributes_before)
                << row << ": the foreign file lost attributes";
            EXPECT_EQ(hm_test::read_file(foreign), "content") << row;
        }
    }
}

TEST_F(remove_items, a_missing_file_makes_the_answer_false_and_the_walk_goes_on) {
    const std::wstring before = make_file("P\\before.txt");
    const std::wstring after = make_file("P\\after.txt");
    const std::wstring folder_path = make_folder("P\\Empty");
    EXPECT_FALSE(remove({{folder, 0, folder_path}, {file, 0, before}, {file, 0, at("P\\gone.txt")}, {file, 0, after}}));
    EXPECT_FALSE(exists(before));
    EXPECT_FALSE(exists(after));
    EXPECT_FALSE(exists(folder_path));
}

TEST_F(remove_items, kinds_6_and_7_are_left_in_place) {
    const std::wstring kept_file = make_file("P\\recorded.txt");
    const std::wstring kept_folder = make_folder("P\\Recorded");
    EXPECT_TRUE(remove({{recorded, 0, L""}, {recorded_too, 0, kept_file}, {recorded_too, 0, kept_folder}}));
    EXPECT_TRUE(exists(kept_file));
    EXPECT_TRUE(exists(kept_folder));
}

// Paths the system would resolve against the current directory; it is moved
// into the tree so that a fault would show there and touch nothing else.
struct unqualified_case {
    std::int32_t kind;
    std::wstring path;
    const char* made;  // what the path would resolve to, relative to the tree
    bool answer;
};

TEST_F(remove_items, paths_that_are_not_fully_qualified_are_never_touched) {
    const std::wstring work = make_folder("work");
    const std::vector<unqualified_case> cases = {
        {file, L"foo.dll", "work\\foo.dll", false},
        {file, L"..\\up.dll", "up.dll", false},
        {file, L"C:bar.dll", "work\\bar.dll", false},
        {file, L"", nullptr, false},
        {folder, L"sub", "work\\sub", true},
        {folder, L"C:sub2", "work\\sub2", true},
        {folder, L"..\\sub3", "sub3", true},
        {file, L"\\\\.\\" + at("device.dll"), "device.dll", false},
    };
    const hm_test::current_directory moved(work);
    for (const unqualified_case& c : cases) {
        row = "path " + fs::path(c.path).string();
        std::wstring made;
        if (c.made)
            made = c.kind == folder ? make_folder(c.made) : make_file(c.made);
        EXPECT_EQ(remove({{c.kind, 0, c.path}}), c.answer) << row;
        if (c.made) {
            EXPECT_TRUE(exists(made)) << row;
        }
    }
}

// The test prefix links the devices lpt6 and lpt7 to a folder and a file
// outside the test's tree (remove_items_device_links.cmake); a path with such
// a name in it reaches them wherever it points.
TEST_F(remove_items, paths_that_name_a_device_are_never_touched) {
    const std::wstring link_target = L"C:\\hm-tests\\device-link-target";
    const std::wstring target_file = link_target + L"\\file.txt";
    const std::wstring target_folder = link_target + L"\\folder";
    ASSERT_TRUE(exists(target_file)) << "the device links were not made";
    ASSERT_TRUE(exists(target_folder));
    const std::wstring p = make_folder("P");
    ASSERT_TRUE(exists(p + L"\\lpt7.txt")) << "the link does not lead to its target here";

    struct device_case {
        std::int32_t kind;
        std::wstring path;
        bool answer;
    };
    const std::vector<device_case> cases = {
        {file, p + L"\\lpt7.txt", false},
        {file, p + L"\\LPT7:", false},
        {file, p + L"\\LPT7 .", false},
        {file, p + L"\\Lpt7", false},
        {file, p.substr(0, 2) + L"/LPT7", false},
        {file, p + L"\\lpt7\\file.txt", false},
        {folder, p + L"\\LPT6", true},
        {folder, p + L"\\lpt6.d", true},
    };
    for (const device_case& c : cases) {
        row = "path " + fs::path(c.path).string();
        EXPECT_EQ(remove({{c.kind, 0, c.path}}), c.answer) << row;
        EXPECT_TRUE(exists(target_file)) << row;
        EXPECT_TRUE(exists(target_folder)) << row;
    }
    // The rest of the log is carried out all the same.
    row = "a device path after an ordinary one";
    const std::wstring ordinary = make_file("P\\ordinary.txt");
    EXPECT_FALSE(remove({{file, 0, ordinary}, {file, 0, p + L"\\lpt7.txt"}}));
    EXPECT_FALSE(exists(ordinary));
    EXPECT_TRUE(exists(target_file));
}

TEST_F(remove_items, the_long_form_of_a_drive_path_is_fully_qualified) {
    const std::wstring path = make_file("P\\long_form.dll");
    const std::wstring empty = make_folder("P\\Empty");
    EXPECT_TRUE(remove({{folder, 0, L"\\\\?\\" + empty}, {file, 0, L"\\\\?\\" + path}}));
    EXPECT_FALSE(exists(path));
    EXPECT_FALSE(exists(empty));
}

TEST_F(remove_items, an_exception_midway_leaves_a_whole_list_behind) {
    const std::wstring first = make_file("P\\first.txt");
    const std::wstring last = make_file("P\\last.txt");
    const hm_test::registry_key key(product_key);  // so that the step gets as far as the name
    hm::current_product = 0;  // names no product: the key step throws
    uninstall::install_log log;
    fill(log, {{file, 0, first}, {uninstall_key, 0, L""}, {file, 0, last}});
    int levels = -1;
    EXPECT_THROW(log.remove_items(&levels, false, L""), std::logic_error);
    EXPECT_FALSE(exists(last));
    EXPECT_TRUE(exists(first));
    ASSERT_NE(log.first, nullptr);
    EXPECT_EQ(log.first, log.last);
    EXPECT_EQ(log.first->path, first);
    EXPECT_EQ(log.first->next, nullptr);
    EXPECT_EQ(log.first->prev, nullptr);
}

TEST_F(remove_items, the_key_step_deletes_the_products_uninstall_key_with_everything_in_it) {
    {
        hm_test::registry_key key(product_key);
        key.set_string(L"UninstallString", at("Uninstall.exe"));
        key.set_dword(L"HmLanguage", 1);
        hm_test::registry_key sub_key(product_key + L"\\Sub");
        sub_key.set_string(L"Value", L"text");

        EXPECT_TRUE(remove({{uninstall_key, 0, L""}}));
        EXPECT_FALSE(hm_test::registry_key_exists(product_key));
    }
    {
        hm_test::registry_key key(product_key);
        key.set_dword(L"HmLanguage", 1);
        EXPECT_FALSE(remove({{uninstall_key, 0, L""}, {uninstall_key, -1, L""}}));
        EXPECT_FALSE(hm_test::registry_key_exists(product_key));
    }
}

// Other products' keys under the same parent, whatever their names share
// with the product's, are none of the uninstaller's business.
TEST_F(remove_items, the_key_step_deletes_the_products_key_alone) {
    const std::wstring parent = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    hm_test::registry_key product(product_key);
    std::vector<std::unique_ptr<hm_test::registry_key>> neighbours;
    for (const wchar_t* name : {L"Brelvane 7 Tools", L"Brelvane 70", L"Brelvane", L"Brelvane 6", L"Other Product"}) {
        neighbours.push_back(std::make_unique<hm_test::registry_key>(parent + name));
        neighbours.back()->set_string(L"UninstallString", at("Other\\Uninstall.exe"));
    }
    hm_test::registry_key neighbours_sub_key(parent + L"Brelvane 7 Tools\\Sub");

    EXPECT_TRUE(remove({{uninstall_key, 0, L""}}));
    EXPECT_FALSE(hm_test::registry_key_exists(product_key));
    for (const auto& neighbour : neighbours)
        EXPECT_TRUE(hm_test::registry_key_exists(neighbour->name())) << fs::path(neighbour->name()).string();
    EXPECT_TRUE(hm_test::registry_key_exists(neighbours_sub_key.name()));
}

TEST_F(remove_items, the_key_step_works_in_the_32_bit_view_only) {
    hm_test::registry_key key_32(product_key, KEY_WOW64_32KEY);
    hm_test::registry_key key_64(product_key, KEY_WOW64_64KEY);
    key_64.set_dword(L"HmLanguage", 2);
    EXPECT_TRUE(remove({{uninstall_key, 0, L""}}));
    EXPECT_FALSE(hm_test::registry_key_exists(product_key, KEY_WOW64_32KEY));
    EXPECT_TRUE(hm_test::registry_key_exists(product_key, KEY_WOW64_64KEY));
}

// The production call finds its own folder itself: a copy of a stand-in
// program placed in the tree carries out the log there.
class remove_items_in_a_program : public testing::Test {
protected:
    // The stand-in's exit code: levels * 2 + (1 when the answer was true).
    DWORD run(const fs::path& exe, const std::vector<fs::path>& folders) {
        std::vector<log_item> log;
        for (const fs::path& f : folders)
            log.push_back({folder, 0, f.wstring()});
        const fs::path log_file = root / L"Uninstall.ulog";
        hm_test::write_install_log(log_file, log);
        fs::create_directories(exe.parent_path());
        const fs::path stand_in = hm_test::program_dir() / L"removal_stand_in.exe";
        if (!CopyFileW(stand_in.c_str(), exe.c_str(), FALSE))
            throw std::runtime_error("cannot copy " + stand_in.string() + ": " + std::to_string(GetLastError()));
        return hm_test::run_program(exe, L"\"" + log_file.wstring() + L"\"");
    }

    hm_test::temp_dir root;
};

TEST_F(remove_items_in_a_program, counts_the_folders_that_hold_it) {
    const fs::path p = root / "P", b = p / "B", u = b / "U";
    EXPECT_EQ(run(u / "uninstall.exe", {p, b, u}), 3u * 2 + 1);
    EXPECT_EQ(run(u / "uninstall.exe", {p, u, b}), 1u * 2 + 1);
    EXPECT_TRUE(fs::exists(u / "uninstall.exe"));
}

}  // namespace
