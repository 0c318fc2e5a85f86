// The self-removal program's file: created under a fresh name only, never
// over an existing file, held unchangeable until it has been started, and
// deleted again unless it is kept.

#include "uninstall/temp_program.hpp"

#include "support/files.hpp"
#include "support/handle.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/record.hpp"
#include "support/temp_dir.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// Hands out the given names in order, over and over.
uninstall::name_draws scripted(std::vector<fs::path> names) {
    // The lambda ignores the model it is handed and cycles through the script by a running index
    // modulo its length, so a one-name script returns that same name on every draw.
    return uninstall::name_draws([names, next = std::size_t{0}](const fs::path&) mutable {
        return names.at(next++ % names.size());
    });
}

// The scripted draws never read this model, so the names tried come from each test's script alone.
const fs::path model = L"hm-%%%%%.tmp";

const std::string content = "MZ the program's bytes";

// The first two scripted names are taken, one by a file and one by a folder, so only the third
// draw can succeed.
TEST(temp_program, never_opens_an_existing_file_or_folder_and_draws_again) {
    const hm_test::temp_dir dir;
    hm_test::write_file(dir / "hm-00001.tmp", "someone else's");
    fs::create_directory(dir / "hm-00002.tmp");
    auto names = scripted({"hm-00001.tmp", "hm-00002.tmp", "hm-00003.tmp"});

    uninstall::temp_program program(content.data(), content.size(), dir.path(), model, names);

    // Each taken name costs exactly one draw, so two refusals plus the success make three.
    EXPECT_EQ(names.drawn(), 3);
    EXPECT_EQ(program.path(), dir / "hm-00003.tmp");
    // Releasing ends the hold before the written bytes are compared; the program is not kept, so
    // its file is deleted when the test ends.
    program.release();
    EXPECT_EQ(hm_test::read_file(dir / "hm-00001.tmp"), "someone else's");
    // The taken folder is not reused or written into.
    EXPECT_TRUE(fs::is_empty(dir / "hm-00002.tmp"));
    EXPECT_EQ(hm_test::read_file(program.path()), content);
}

// Every draw returns the same taken name, so the constructor must spend its whole budget of draws
// and then throw.
TEST(temp_program, gives_up_when_every_name_drawn_is_taken) {
    const hm_test::temp_dir dir;
    hm_test::write_file(dir / "taken.tmp", "someone else's");
    auto names = scripted({"taken.tmp"});

    try {
        uninstall::temp_program program(content.data(), content.size(), dir.path(), model, names);
        // Reached only if the constructor returned instead of throwing.
        FAIL() << "a taken name was used";
    } catch (const std::system_error& e) {
        // The error reported is the one for the last taken name, not a generic failure.
        EXPECT_EQ(e.code().value(), ERROR_FILE_EXISTS);
    }
    EXPECT_EQ(names.drawn(), uninstall::name_draws::budget);
    EXPECT_EQ(hm_test::read_file(dir / "taken.tmp"), "someone else's");
}

TEST(temp_program, a_file_that_cannot_be_created_is_an_error) {
    const hm_test::temp_dir dir;
    auto names = scripted({"hm-00001.tmp"});
    // The folder does not exist, so creation fails for a reason other than a taken name.
    EXPECT_THROW(uninstall::temp_program(content.data(), content.size(), dir / "no such folder", model, names),
                 std::system_error);
    EXPECT_EQ(names.drawn(), 1) << "only a taken name is worth another draw";
}

// What was written goes again, unless the program was started and keeps it.
TEST(temp_program, deletes_its_file_unless_kept) {
    const hm_test::temp_dir dir;
    auto names = scripted({"hm-00004.tmp", "hm-00005.tmp", "hm-00006.tmp"});
    {
        // The three objects draw the scripted names in construction order, so held gets hm-00004,
        // released hm-00005 and kept hm-00006.
        uninstall::temp_program held(content.data(), content.size(), dir.path(), model, names);
        uninstall::temp_program released(content.data(), content.size(), dir.path(), model, names);
        released.release();
        uninstall::temp_program kept(content.data(), content.size(), dir.path(), model, names);
        kept.release();
        // keep() is called after release(); all three objects are destroyed at the closing brace.
        kept.keep();
    }
    EXPECT_FALSE(fs::exists(dir / "hm-00004.tmp"));
    EXPECT_FALSE(fs::exists(dir / "hm-00005.tmp"));
    EXPECT_EQ(hm_test::read_file(dir / "hm-00006.tmp"), content);
}

// What other programs of the same user can do to the file while it is held,
// and once it is released.
TEST(temp_program, nobody_can_change_replace_or_delete_the_held_file) {
    const hm_test::temp_dir dir;
    auto names = scripted({"hm-0000a.tmp"});
    uninstall::temp_program program(content.data(), content.size(), dir.path(), model, names);
    const std::wstring path = program.path().wstring();
    const std::wstring elsewhere = (dir / "moved.tmp").wstring();

    // Reports only whether CreateFileW succeeded. On failure the stored INVALID_HANDLE_VALUE is
    // replaced with null, so the handle tests false and is not closed.
    const auto open = [&](DWORD access, DWORD sharing) {
        hm_test::unique_handle h(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
        if (h.get() == INVALID_HANDLE_VALUE)
            *h.out() = nullptr;
        return bool(h);
    };
    const struct {
        const char* name;
        // The outcome expected while the file is held; once it is released every attempt is
        // expected to succeed.
        bool while_held;
        std::function<bool()> attempt;
    } cases[] = {
        {"open to write", false, [&] { return open(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE); }},
        {"open to delete", false, [&] { return open(DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE); }},
        {"open to read", true, [&] { return open(GENERIC_READ, FILE_SHARE_READ); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.attempt(), c.while_held) << c.name;
    // Deleting and renaming both need delete access, which the held file refuses like the open to
    // delete above.
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(MoveFileW(path.c_str(), elsewhere.c_str()));
    EXPECT_EQ(hm_test::read_file(program.path()), content);

    program.release();
    for (const auto& c : cases)
        EXPECT_TRUE(c.attempt()) << c.name << ", released";
    // Renaming now succeeds, so release() really dropped the deny-delete hold.
    EXPECT_TRUE(MoveFileW(path.c_str(), elsewhere.c_str()));
    // Keeping the program stops it from deleting a file that now lives under another name.
    program.keep();
}

// The loader must still be able to start the file while it is held.
TEST(temp_program, the_held_file_starts_as_a_program) {
    const hm_test::temp_dir dir;
    // The probe's own bytes serve as the program content, so starting the file runs the probe.
    const std::string probe = hm_test::read_file(hm_test::helper_program("self_removal_probe.exe"));
    auto names = scripted({"hm-0000b.tmp"});
    uninstall::temp_program program(probe.data(), probe.size(), dir.path(), model, names);
    const fs::path record = dir / "probe.txt";
    // The started probe inherits these variables: one names the record it writes and the other
    // chooses how it ends.
    SetEnvironmentVariableW(L"HM_PROBE_RECORD", record.c_str());
    SetEnvironmentVariableW(L"HM_PROBE_ENDING", L"die");

    const DWORD code = hm_test::run_program(program.path(), L"");

    // Passing null removes the variables so later tests do not inherit them.
    SetEnvironmentVariableW(L"HM_PROBE_RECORD", nullptr);
    SetEnvironmentVariableW(L"HM_PROBE_ENDING", nullptr);
    EXPECT_EQ(code, 0u);
    // The probe records the path it was loaded from, which shows that the held file itself was
    // started and not some copy.
    EXPECT_EQ(hm_test::read_record(record)["module_path"], hm_test::utf8(program.path().wstring()));
}

}  // namespace
