/*
 * Tests run_log, the uninstaller's log file. Opening creates the file or empties a plain one. A
 * hard link, symbolic link, device or folder at the name is refused with a system error, and the
 * file it leads to is left unchanged. While the log is open, the file is held against other
 * writers and against deletion. Each write adds one line: a local-time stamp, a space, UTF-8 text
 * and CR LF, which is on disk before write returns. texts_of splits these lines and checks each
 * stamp against times read before and after the writes.
 */
#include "uninstall/run_log.hpp"

#include "support/file_link.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "support/wine.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// Longer than any line the tests write, so content left over after opening, even partly
// overwritten, still shows.
const std::string old_content = "an older and much longer content than any line written here\r\n";

std::string stamp_now() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    // Every field is zero-padded to a fixed width (month 3 prints as "03"), so each stamp is 23
    // characters and fits the 32-byte buffer with its terminator.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return text;
}

// sizeof counts the literal's terminator, so subtracting 1 gives the 23 visible characters.
constexpr std::size_t stamp_size = sizeof "YYYY-MM-DD hh:mm:ss.mmm" - 1;

// The text of each line of `bytes` after its stamp, with every stamp checked
// for its shape and for lying between `earliest` and `latest`: the format is
// fixed-width, so its texts sort as the times they stand for.
std::vector<std::string> texts_of(const std::string& bytes, const std::string& earliest, const std::string& latest) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Text after the last CR LF cannot be split into a line, so it is reported and parsing
        // stops.
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "a line without CR LF at its end: " << bytes.substr(start);
            break;
        }
        const std::string line = bytes.substr(start, end - start);
        const std::string stamp = line.substr(0, stamp_size);
        const std::string shape = "dddd-dd-dd dd:dd:dd.ddd";
        // The size test comes first so the loop below indexes only within the stamp. The line must
        // also hold the separating space, so an empty written text gives a 24-character line and
        // an empty text after it.
        bool shaped = stamp.size() == shape.size() && line.size() > stamp_size && line[stamp_size] == ' ';
        for (std::size_t i = 0; shaped && i < shape.size(); ++i)
            shaped = shape[i] == 'd' ? (stamp[i] >= '0' && stamp[i] <= '9') : stamp[i] == shape[i];
        EXPECT_TRUE(shaped) << "line: " << line;
        EXPECT_LE(earliest, stamp);
        EXPECT_LE(stamp, latest);
        // A line without a proper stamp is kept whole, so the later comparison with the expected
        // texts prints it.
        texts.push_back(shaped ? line.substr(stamp_size + 1) : line);
        // Skips the two bytes of CR LF.
        start = end + 2;
    }
    return texts;
}

std::uint64_t size_of(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return ~std::uint64_t{0};
    // Joins the high and low 32-bit halves of the size.
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Each check names its row itself instead of SCOPED_TRACE, which starts
// GoogleTest's thread-local watcher thread: under the emulator that runs the
// i686 build, a process with a second thread dies on the next exception.
struct opened_case {
    const char* name;
    std::optional<std::string> before;  // none: no file at the name
};

TEST(run_log, a_plain_file_or_none_at_the_name_becomes_an_empty_log) {
    const std::vector<opened_case> cases = {
        {"no file yet", std::nullopt},
        {"a longer log of an earlier run", old_content},
        {"an empty file", std::string()},
    };
    for (const opened_case& c : cases) {
        const hm_test::temp_dir dir;
        const fs::path name = dir / L"uninstall.log";
        if (c.before)
            hm_test::write_file(name, *c.before);

        const uninstall::run_log log(name);
        EXPECT_TRUE(log.is_open()) << c.name;
        // Size 0 shows that any earlier content was cut away, not appended to.
        EXPECT_EQ(size_of(name), 0u) << c.name << ": the earlier content is still there";
    }
}

// What a standard user may have put at the name: the elevated uninstaller
// must not empty or write the file that it leads to.
struct refused_case {
    const char* name;
    // Puts the row's entry into `dir` beside `victim`, and gives its name.
    std::function<fs::path(const fs::path& dir, const fs::path& victim)> plant;
    DWORD error;
    bool shown = true;  // false: the platform cannot show the refusal
};

TEST(run_log, a_name_that_is_not_a_plain_file_of_its_own_is_refused_and_what_it_leads_to_stays) {
    // The symbolic link is held outside its lambda so it outlives plant(); it is reset at the end
    // of each row.
    std::optional<hm_test::file_link> link;
    const std::vector<refused_case> cases = {
        {"a hard link to another file",
         [](const fs::path& dir, const fs::path& victim) {
             // A hard link shares the victim's data, so emptying the log's name would empty the
             // victim too.
             if (!CreateHardLinkW((dir / L"uninstall.log").c_str(), victim.c_str(), nullptr))
                 throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "hard link");
             return dir / L"uninstall.log";
         },
         ERROR_CANT_ACCESS_FILE},
        {"a symbolic link to another file",
         [&link](const fs::path& dir, const fs::path& victim) {
             return link.emplace(dir / L"uninstall.log", victim).path();
         },
         ERROR_CANT_ACCESS_FILE,
         !hm_test::wine::follows_a_file_link_opened_as_itself()},
        {"a device", [](const fs::path&, const fs::path&) { return fs::path(L"NUL"); }, ERROR_CANT_ACCESS_FILE},
        {"a folder",
         [](const fs::path& dir, const fs::path&) {
             fs::create_directory(dir / L"uninstall.log");
             return dir / L"uninstall.log";
         },
         ERROR_ACCESS_DENIED},
    };
    for (const refused_case& c : cases) {
        // Rows whose refusal the platform cannot show are skipped.
        if (!c.shown)
            continue;
        const hm_test::temp_dir dir;
        const fs::path victim = dir / L"victim.ini";
        hm_test::write_file(victim, old_content);
        const fs::path name = c.plant(dir.path(), victim);

        try {
            uninstall::run_log log(name);
            ADD_FAILURE() << c.name << ": opened";
            // This runs only if the constructor wrongly succeeded, so the comparison below shows
            // whether the write reached the victim.
            log.write(L"overwritten");
        } catch (const std::system_error& e) {
            // A folder is expected to answer ERROR_ACCESS_DENIED; every other row expects
            // ERROR_CANT_ACCESS_FILE.
            EXPECT_EQ(e.code(), std::error_code(static_cast<int>(c.error), std::system_category())) << c.name;
        }
        EXPECT_EQ(hm_test::read_file(victim), old_content) << c.name;
        link.reset();
    }
}

TEST(run_log, a_folder_on_the_path_that_is_missing_fails_with_the_systems_code) {
    const hm_test::temp_dir dir;
    try {
        uninstall::run_log log(dir / L"missing" / L"uninstall.log");
        ADD_FAILURE() << "opened";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::error_code(ERROR_PATH_NOT_FOUND, std::system_category()));
    }
    // Opening must not create the missing folders on the path.
    EXPECT_FALSE(fs::exists(dir / L"missing"));
}

TEST(run_log, each_line_is_stamped_utf8_text_on_the_disk_before_write_returns) {
    const hm_test::temp_dir dir;
    const fs::path name = dir / L"uninstall.log";
    // Read before the log opens, so every stamp should sort at or after it; stamp_now() after each
    // write gives the upper bound.
    const std::string earliest = stamp_now();
    uninstall::run_log log(name);

    // Greek, CJK, a character beyond the first plane, and line breaks that
    // would otherwise split one event into lines of its own.
    const std::vector<std::pair<std::wstring, std::string>> lines = {
        {L"Removed C:\\Brelvane 7\\readme.txt", "Removed C:\\Brelvane 7\\readme.txt"},
        {L"\u0391\u03c1\u03c7\u03b5\u03af\u03bf \u6587\u4ef6",
         "\xce\x91\xcf\x81\xcf\x87\xce\xb5\xce\xaf\xce\xbf \xe6\x96\x87\xe4\xbb\xb6"},
        {L"\U0001F600 kept", "\xf0\x9f\x98\x80 kept"},
        {L"Failed: Access is denied.\r\nsecond\nthird\r", "Failed: Access is denied.  second third "},
        {L"", ""},
    };
    // Each CR and each LF in the text becomes one space, so the fourth row's "\r\n" turns into two
    // spaces.
    std::vector<std::string> expected;
    for (const auto& [text, utf8] : lines) {
        log.write(text);
        // The expected list grows with each write, so every read checks all the lines written so
        // far, not only the last.
        expected.push_back(utf8);
        // Read while the log is still open: nothing waits in a buffer.
        EXPECT_EQ(texts_of(hm_test::read_file(name), earliest, stamp_now()), expected);
    }
}

TEST(run_log, the_file_is_the_runs_alone_while_it_is_open) {
    const hm_test::temp_dir dir;
    const fs::path name = dir / L"uninstall.log";
    {
        const uninstall::run_log log(name);
        // This open shares reading and writing, so it fails only if the log's own handle denies
        // write sharing.
        const HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "another writer got in";
        if (writer != INVALID_HANDLE_VALUE)
            CloseHandle(writer);
        EXPECT_FALSE(DeleteFileW(name.c_str())) << "the log was deleted under the run";
    }
    // The log has gone out of scope here, so its handle must be released and deletion must
    // succeed.
    EXPECT_TRUE(DeleteFileW(name.c_str())) << "the log stayed held after the run";
}

TEST(run_log, without_a_file_lines_are_dropped_and_a_moved_log_writes_where_it_was_opened) {
    // A default-constructed log has no file.
    uninstall::run_log none;
    EXPECT_FALSE(none.is_open());
    none.write(L"dropped");

    const hm_test::temp_dir dir;
    const std::string earliest = stamp_now();
    uninstall::run_log first(dir / L"first.log");
    uninstall::run_log second(dir / L"second.log");
    // Move assignment gives second the handle to first.log and must release second.log, as the
    // deletion below checks.
    second = std::move(first);
    EXPECT_FALSE(first.is_open());
    first.write(L"dropped");
    second.write(L"moved");
    EXPECT_TRUE(DeleteFileW((dir / L"second.log").c_str())) << "the replaced log is still held";
    // The moved handle still names first.log, so "moved" lands there, and the line written through
    // first is dropped.
    EXPECT_EQ(texts_of(hm_test::read_file(dir / L"first.log"), earliest, stamp_now()),
              std::vector<std::string>{"moved"});

    // Moving into the default log makes it open.
    none = std::move(second);
    EXPECT_TRUE(none.is_open());
}

}  // namespace
