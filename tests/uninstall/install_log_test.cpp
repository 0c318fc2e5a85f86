/*
 * Tests uninstall::install_log::read by writing a log text to a file in two encodings, 8-bit
 * through code page 1252 and UTF-16, and comparing the resulting entry list, gathered by items_of,
 * with the expected items. The install_log_read fixture pins the thread locale for the 8-bit
 * decoding and gives each test its own folder. Its read helper writes the bytes, reads them and
 * checks that the file can be deleted afterwards. failing_read takes the place of ReadFile through
 * set_read_file_for_testing, and read_file_replaced keeps that in place for one scope only.
 * failing_read makes reads fail at a chosen byte, so the tests can compare reading in blocks with
 * reading one byte at a time. The other tests cover the line grammar, the line length limits,
 * lines that cross block boundaries, randomly damaged logs, and logs that are missing or held open
 * elsewhere.
 */
#include "uninstall/install_log.hpp"

#include "support/files.hpp"
#include "support/install_log_file.hpp"
#include "support/temp_dir.hpp"
#include "uninstall/scoped_handle.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr LCID english_us = 0x0409;  // ANSI code page 1252
// The block size these tests are built around: failing offsets sit at and near its multiples, and
// the long logs are asserted to exceed it before those offsets are used.
constexpr std::size_t read_block_bytes = 64 * 1024;

// One entry as the tests compare it: kind, category and path copied from an install_log::entry.
// operator== lets EXPECT_EQ compare whole vectors of items.
struct item {
    std::int32_t kind;
    std::int32_t category;
    std::wstring path;
    bool operator==(const item& other) const {
        return kind == other.kind && category == other.category && path == other.path;
    }
};

// Lets gtest show an item when a check fails. Code units outside printable ASCII print as '?', so
// C:\Café\€.txt shows as C:\Caf?\?.txt.
void PrintTo(const item& i, std::ostream* out) {
    *out << "{" << i.kind << ", " << i.category << ", \"";
    for (const wchar_t c : i.path)
        *out << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    *out << "\"}";
}

// The list in file order, after checking that its links agree both ways.
std::vector<item> items_of(const uninstall::install_log& log) {
    std::vector<item> items;
    const uninstall::install_log::entry* previous = nullptr;
    // Each entry's prev must be the entry visited just before it, and last must be the final one.
    // A broken back link therefore fails the test even when the items themselves match.
    for (auto* e = log.first; e; e = e->next) {
        EXPECT_EQ(e->prev, previous);
        items.push_back({e->kind, e->category, e->path});
        previous = e;
    }
    EXPECT_EQ(log.last, previous);
    return items;
}

std::string narrow_form(const std::wstring& text) {
    // Allows two bytes per character, but code page 1252 gives one byte for each, so the buffer is
    // never short. A zero answer, as for an empty text, leaves an empty string.
    std::string bytes(text.size() * 2, '\0');
    const int n = WideCharToMultiByte(1252, 0, text.data(), static_cast<int>(text.size()), &bytes[0],
                                      static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

std::string utf16_form(const std::wstring& text) {
    // The tests treat the first two bytes of this form as the mark. The no-mark case strips them
    // with substr(2), and offset_of skips over them.
    return hm_test::utf16_log_bytes(text);
}

std::wstring line_of(std::size_t length, const std::wstring& start) {
    // length must be at least start.size(); the rest is filled with 'x', so line_of(30, L"ab")
    // gives "ab" followed by 28 x's.
    return start + std::wstring(length - start.size(), L'x');
}

// An entry line of `length` characters without its line end, and its entry.
const std::wstring long_entry_start = L"1:0100:1 -- ";
std::wstring long_entry(std::size_t length) {
    // The line starts with the 12-character prefix and C:\, so long_entry(1022) holds 15
    // characters of prefix and drive followed by 1007 x's.
    return line_of(length, long_entry_start + L"C:\\");
}
item long_item(std::size_t length) {
    // The path is everything behind the prefix; code 0100 gives kind 1 and category 0.
    return {1, 0, long_entry(length).substr(long_entry_start.size())};
}

// The 8-bit form reads through the thread's ANSI code page; the fixture
// pins it to 1252 and gives each test its own folder.
class install_log_read : public ::testing::Test {
protected:
    // saved_locale_ was taken when the fixture was built, before this call, so TearDown puts back
    // the locale the thread had.
    void SetUp() override { ASSERT_TRUE(SetThreadLocale(english_us)); }
    void TearDown() override { SetThreadLocale(saved_locale_); }

    // Reads `bytes` as the log file and checks that the reading closed it;
    // what read() answered is left in answer_.
    std::vector<item> read(const std::string& bytes) {
        // Every call writes to the same path, so one test can feed many texts in a row. A fresh
        // install_log each time keeps entries from earlier reads out of the result.
        const auto path = dir_ / L"Uninstall.ulog";
        hm_test::write_file(path, bytes);
        uninstall::install_log log;
        answer_ = log.read(path.c_str());
        EXPECT_TRUE(DeleteFileW(path.c_str())) << "the log is still open";
        return items_of(log);
    }

    hm_test::temp_dir dir_;
    DWORD answer_ = ERROR_SUCCESS;

private:
    LCID saved_locale_ = GetThreadLocale();
};

const std::wstring header = L"// Uninstall Log File v1\n";
// When a line at index 2, 3 or 4 is a comment, it must carry Install, Install Path : or Shortcut
// Path : in that order. The comments at index 1 and from index 5 on may say anything.
const std::wstring full_header = header +
                                 L"// Made by the installer 7.07\n"
                                 L"// Install\n"
                                 L"// Install Path : C:\\Brelvane\n"
                                 L"// Shortcut Path : C:\\Menu\\Brelvane\n";
// The entry lines the other tests reuse, with the items they must give: code 0000 reads as kind 0,
// category 0, and 0103 reads as kind 1, category 3.
const std::wstring folder = L"0:0000:1 -- C:\\Brelvane\n";
const std::wstring file = L"1:0103:0 -- C:\\Brelvane\\settings.ini\n";
const item folder_item{0, 0, L"C:\\Brelvane"};
const item file_item{1, 3, L"C:\\Brelvane\\settings.ini"};

// Which encodings a case is read in; cases limited to one form hold texts whose meaning depends on
// the encoding.
enum class forms { both, narrow, utf16 };

struct log_case {
    const char* name;
    std::wstring text;
    std::vector<item> expected;
    forms in = forms::both;
};

// A line that breaks the grammar ends the reading between two good entries.
log_case stops(const char* name, const std::wstring& bad_line) {
    // For stops("flag 2", ...) the text is the header, the folder line, the bad line and the file
    // line. Only folder_item is expected, because the reading never reaches the file line.
    return {name, header + folder + bad_line + L"\n" + file, {folder_item}};
}

log_case reads(const char* name, const std::wstring& line, item expected) {
    // The header followed by the single entry line, which must give exactly that one item.
    return {name, header + line + L"\n", {std::move(expected)}};
}

TEST_F(install_log_read, gives_the_same_entries_in_both_encodings) {
    // The loop below writes each text in the forms that its in field allows, and expects the same
    // items and ERROR_SUCCESS from each form.
    const log_case cases[] = {
        {"full header", full_header + folder + file, {folder_item, file_item}},
        {"CR LF line ends", L"// Uninstall Log File v1\r\n// Install\r\n" + std::wstring(L"0:0000:1 -- C:\\Brelvane\r\n"),
         {folder_item}},
        {"last line without line feed", header + folder + L"1:0103:0 -- C:\\Brelvane\\settings.ini",
         {folder_item, file_item}},
        {"header and entries only", header + folder + file + folder + file,
         {folder_item, file_item, folder_item, file_item}},
        {"any slashes and blanks before the title", L"///   Uninstall Log File v1\n" + folder, {folder_item}},
        {"text behind the version", L"// Uninstall Log File v1.5 (beta)\n" + folder, {folder_item}},
        {"version 2", L"// Uninstall Log File v2\n" + folder, {}},
        {"no title", L"// Uninstall Log\n" + folder, {}},
        {"an entry before the header", folder + header + folder, {}},
        {"empty file", L"", {}},
        {"comments at index 1 and from 5 say anything",
         header + L"//anything\n// Install\n// Install Path : C:\\x\n// Shortcut Path : C:\\y\n" + folder +
             L"//\n// Uninstall Log File v2\n" + file,
         {folder_item, file_item}},
        {"index 2 without its word", header + L"// x\n// Setup\n" + folder, {}},
        {"index 3 without its words", header + folder + L"// Install\n// Install Path: C:\\x\n" + file,
         {folder_item}},
        {"index 4 without its words",
         header + L"// x\n// Install\n// Install Path : C:\\x\n// Shortcut Path: C:\\y\n" + folder, {}},
        {"entries may stand at indices 2 to 4", header + folder + folder + folder + folder,
         {folder_item, folder_item, folder_item, folder_item}},
        {"a single slash starts no comment", header + L"/ Install\n" + folder, {}},
        reads("folder", L"0:0000:1 -- C:\\App", {0, 0, L"C:\\App"}),
        reads("nothing behind the marker", L"4:0103:0 --", {1, 3, L""}),
        reads("the Uninstall key keeps no path", L"9:05FF:1 -- anything", {5, -1, L""}),
        reads("recorded only without path", L"9:0602:1 -- anything", {6, 2, L""}),
        reads("recorded only with path", L"9:0702:1 -- anything", {7, 2, L"anything"}),
        reads("hex digits in either case", L"3:02aB:1 -- x", {2, 0xAB, L"x"}),
        reads("marker glued to the flag", L"1:0100:1--  x", {1, 0, L"x"}),
        reads("blanks before every field", L"  1 : 0100 :  1   --   x", {1, 0, L"x"}),
        reads("blanks inside the path stay, at its end go", L"1:0100:1 -- C:\\My  Files\\a b.txt \t ",
              {1, 0, L"C:\\My  Files\\a b.txt"}),
        reads("a non-ASCII path", L"1:0100:1 -- C:\\Caf\u00E9\\\u20AC.txt", {1, 0, L"C:\\Caf\u00E9\\\u20AC.txt"}),
        stops("kind 8", L"1:0800:1 -- x"),
        stops("negative code", L"1:-100:1 -- x"),
        stops("negative number", L"-1:0100:1 -- x"),
        stops("no number", L":0100:1 -- x"),
        stops("wrong separator", L"1;0100:1 -- x"),
        stops("flag 2", L"1:0100:2 -- x"),
        stops("no marker word", L"1:0100:1 --x"),
        stops("no marker", L"1:0100:1 C:\\x"),
        stops("blank line", L""),
        stops("line of blanks", L"  \t"),
        stops("lone CR", L"\r"),
        {"a line whose text is empty is no line",
         header + L"// x\n" + std::wstring(1, L'\0') + L"junk\n// Install\n" + folder, {folder_item}},
        {"the text ends at a zero", header + L"1:0100:1 -- abc" + std::wstring(1, L'\0') + L"def\n" + folder,
         {{1, 0, L"abc"}, folder_item}},
        {"units holding 0x0A end no line",
         header + L"1:0100:1 -- C:\\\u010A\u0A0A\u0A00.txt\n" + folder,
         {{1, 0, L"C:\\\u010A\u0A0A\u0A00.txt"}, folder_item}, forms::utf16},
        {"longest 8-bit line", header + long_entry(1022) + L"\n" + folder,
         {long_item(1022), folder_item}, forms::narrow},
        {"longest 8-bit line with CR LF", header + long_entry(1021) + L"\r\n" + folder,
         {long_item(1021), folder_item}, forms::narrow},
        {"8-bit line one byte too long", header + folder + long_entry(1023) + L"\n" + file,
         {folder_item}, forms::narrow},
        {"longest 8-bit last line", header + long_entry(1023),
         {long_item(1023)}, forms::narrow},
        {"8-bit last line one byte too long", header + folder + long_entry(1024),
         {folder_item}, forms::narrow},
        {"longest UTF-16 line", header + long_entry(510) + L"\n" + folder,
         {long_item(510), folder_item}, forms::utf16},
        {"UTF-16 line one unit too long", header + folder + long_entry(511) + L"\n" + file,
         {folder_item}, forms::utf16},
        {"longest UTF-16 last line", header + long_entry(511),
         {long_item(511)}, forms::utf16},
        {"UTF-16 last line one unit too long", header + folder + long_entry(512),
         {folder_item}, forms::utf16},
        // The mark counts on the first line.
        {"longest UTF-16 header", line_of(509, L"// Uninstall Log File v1 ") + L"\n" + folder, {folder_item},
         forms::utf16},
        {"UTF-16 header one unit too long", line_of(510, L"// Uninstall Log File v1 ") + L"\n" + folder, {},
         forms::utf16},
    };
    // Wherever the reading stops, the file was read: the caller goes on.
    for (const auto& c : cases) {
        if (c.in != forms::utf16) {
            EXPECT_EQ(read(narrow_form(c.text)), c.expected) << c.name << " (8-bit)";
            // Even where a bad line ends the reading, read() answers ERROR_SUCCESS, and the
            // entries before that line stand as the log.
            EXPECT_EQ(answer_, static_cast<DWORD>(ERROR_SUCCESS)) << c.name << " (8-bit)";
        }
        // The limits differ by form. An 8-bit line holds at most 1023 bytes with its line end:
        // 1022 plus LF, 1021 plus CR LF, or 1023 with no end. A UTF-16 line holds at most 511
        // units, so a header of 509 units plus LF plus the mark still fits.
        if (c.in != forms::narrow) {
            EXPECT_EQ(read(utf16_form(c.text)), c.expected) << c.name << " (UTF-16)";
            EXPECT_EQ(answer_, static_cast<DWORD>(ERROR_SUCCESS)) << c.name << " (UTF-16)";
        }
    }
}

// An installer writes the folder lines with nothing behind the words when
// there is no such folder (no shortcuts chosen); the right-trim takes the
// blank behind the colon.
TEST_F(install_log_read, takes_empty_install_and_shortcut_folders) {
    const struct {
        const char* name;
        const wchar_t* value;
        bool accepted;
    } values[] = {
        {"a folder", L" C:\\Brelvane", true},
        {"a blank", L" ", true},
        {"blanks and a tab", L"  \t", true},
        {"nothing", L"", true},
        {"a folder glued to the colon", L"C:\\Brelvane", false},
        {"a tab glued to the colon", L"\tC:\\Brelvane", false},
    };
    // Both line ends are tried, so the right-trim must drop a CR as well as the blank behind the
    // colon.
    for (const wchar_t* line_end : {L"\n", L"\r\n"}) {
        for (const auto& v : values) {
            SCOPED_TRACE(testing::Message() << v.name << (line_end[0] == L'\r' ? ", CR LF" : ", LF"));
            const std::wstring end = line_end;
            // Only the line at index 3 or index 4 takes the value; the other keeps a normal
            // folder, so each line is tested on its own.
            for (const int empty_line : {3, 4}) {
                const std::wstring install = empty_line == 3 ? v.value : L" C:\\Brelvane";
                const std::wstring shortcut = empty_line == 4 ? v.value : L" C:\\Menu\\Brelvane";
                const std::wstring text = L"// Uninstall Log File v1" + end + L"// x" + end + L"// Install" + end +
                                          L"// Install Path :" + install + end + L"// Shortcut Path :" + shortcut +
                                          end + L"0:0000:1 -- C:\\Brelvane" + end +
                                          L"1:0103:0 -- C:\\Brelvane\\settings.ini" + end;
                // A rejected value breaks the header, so nothing at all is read, not just the two
                // entries after it.
                const std::vector<item> expected =
                    v.accepted ? std::vector<item>{folder_item, file_item} : std::vector<item>{};
                EXPECT_EQ(read(narrow_form(text)), expected) << "index " << empty_line << " (8-bit)";
                EXPECT_EQ(read(utf16_form(text)), expected) << "index " << empty_line << " (UTF-16)";
            }
        }
    }
}

// Stands in for ReadFile: fails every read that would take the byte at
// `failing_offset`, as a read of a range that another process has locked
// does, and takes at most `most_bytes` a call when that is not 0.
struct failing_read {
    // These are shared by every call through the static read, because ReadFile's signature has no
    // room for state. Each test sets both before reading.
    static inline std::uint64_t failing_offset = 0;
    static inline DWORD most_bytes = 0;

    static BOOL WINAPI read(HANDLE file, LPVOID buffer, DWORD size, LPDWORD count, LPOVERLAPPED overlapped) {
        LARGE_INTEGER at{};
        // A zero move with FILE_CURRENT only asks for the position, which is where this read would
        // start.
        if (!SetFilePointerEx(file, LARGE_INTEGER{}, &at, FILE_CURRENT))
            return FALSE;
        if (most_bytes != 0 && size > most_bytes)
            size = most_bytes;
        const auto start = static_cast<std::uint64_t>(at.QuadPart);
        // The call fails if the failing byte lies in [start, start + size). For example, start
        // 65536, size 65536 and failing_offset 66236 make that whole call fail, as a read of a
        // locked range does.
        if (failing_offset >= start && failing_offset - start < size) {
            *count = 0;
            SetLastError(ERROR_LOCK_VIOLATION);
            return FALSE;
        }
        // Outside that range the call goes on to the real ReadFile, with the size possibly
        // shortened.
        return ReadFile(file, buffer, size, count, overlapped);
    }
};

class read_file_replaced {
public:
    explicit read_file_replaced(uninstall::install_log::read_file_function function) {
        uninstall::install_log::set_read_file_for_testing(function);
    }
    read_file_replaced(const read_file_replaced&) = delete;
    read_file_replaced& operator=(const read_file_replaced&) = delete;
    // Putting back nullptr restores the default reader, even when an ASSERT leaves the test early.
    ~read_file_replaced() { uninstall::install_log::set_read_file_for_testing(nullptr); }
};

// The lines before the byte whose read fails are read, the line holding it
// is not: exactly what a reader taking one byte per call would keep.
TEST_F(install_log_read, a_failed_read_ends_where_a_one_byte_reader_would) {
    std::wstring text = header;
    std::vector<std::size_t> line_ends;  // in characters, of each entry's line feed
    std::vector<item> entries;
    // 4000 entries make both forms exceed two blocks. The ASSERT_GT below checks this before
    // offsets past 2 * read_block_bytes are used.
    for (int k = 0; k < 4000; ++k) {
        const std::wstring path = L"C:\\Brelvane\\file_" + std::to_wstring(k) + L".txt";
        text += std::to_wstring(k) + L":0100:1 -- " + path + L"\r\n";
        line_ends.push_back(text.size() - 1);
        entries.push_back({1, 0, path});
    }
    const read_file_replaced replaced(&failing_read::read);
    for (const bool utf16 : {false, true}) {
        const std::string bytes = utf16 ? utf16_form(text) : narrow_form(text);
        // In the UTF-16 form a character's unit starts two bytes in, after the mark. The +1 picks
        // the unit's second byte, so a failure there still falls inside that character.
        const auto offset_of = [&](std::size_t character) { return utf16 ? 2 + 2 * character + 1 : character; };
        ASSERT_GT(bytes.size(), 2 * read_block_bytes);
        const std::uint64_t offsets[] = {
            0,                                 // the first byte
            5,                                 // inside the header
            offset_of(header.size() - 1),      // the header's line feed
            offset_of(header.size()),          // the first entry's first byte
            offset_of(line_ends[10]),          // a line feed
            offset_of(line_ends[10]) + 1,      // the byte after it
            read_block_bytes - 1,              // the last byte of the first block
            read_block_bytes,                  // the first byte of the second
            read_block_bytes + 1,
            read_block_bytes + 700,            // well inside the second block
            2 * read_block_bytes + 3,
            bytes.size() - 1,                  // the last byte
        };
        for (const std::uint64_t offset : offsets) {
            SCOPED_TRACE(testing::Message() << (utf16 ? "UTF-16" : "8-bit") << ", failing at byte " << offset);
            std::vector<item> expected;
            // An entry is kept only when its line feed lies before the failing byte. Failing at
            // offset_of(line_ends[10]) keeps entries 0 to 9; failing one byte later keeps entries
            // 0 to 10.
            for (std::size_t i = 0; i < entries.size() && offset_of(line_ends[i]) < offset; ++i)
                expected.push_back(entries[i]);

            failing_read::failing_offset = offset;
            // most_bytes 0 lets the reader take whole blocks. most_bytes 1 forces one byte per
            // call, which fails exactly at the offset and gives the reference result.
            failing_read::most_bytes = 0;
            const std::vector<item> read_in_blocks = read(bytes);
            EXPECT_EQ(answer_, static_cast<DWORD>(ERROR_LOCK_VIOLATION)) << "in blocks";
            failing_read::most_bytes = 1;
            const std::vector<item> read_by_byte = read(bytes);
            EXPECT_EQ(answer_, static_cast<DWORD>(ERROR_LOCK_VIOLATION)) << "byte by byte";

            EXPECT_EQ(read_in_blocks, expected);
            // To match the byte-by-byte reading, entries that lie before the bad byte must still
            // be delivered, even when they sit in a block whose read failed.
            EXPECT_EQ(read_in_blocks, read_by_byte);
        }
    }
}

// A line that does not fit ends the reading before any byte behind it is
// read, even one in the same block as the line: its failure is never met,
// and the log counts as read. A failure inside the line, before its limit,
// is met first.
TEST_F(install_log_read, a_line_that_does_not_fit_ends_the_reading_before_a_later_failure) {
    const std::string before = narrow_form(header + folder);
    const std::string bytes = before + narrow_form(long_entry(1100) + L"\n" + file);
    // Everything fits in one block, so the failing byte lies inside the same read as the long
    // line.
    ASSERT_LT(bytes.size(), read_block_bytes);
    const struct {
        const char* name;
        std::uint64_t failing_offset;
        DWORD answer;
    } cases[] = {
        {"failure inside the line, before its limit", before.size() + 100, ERROR_LOCK_VIOLATION},
        {"failure inside the line, past its limit", before.size() + 1050, ERROR_SUCCESS},
        {"failure on the next line", bytes.size() - 2, ERROR_SUCCESS},
    };
    const read_file_replaced replaced(&failing_read::read);
    failing_read::most_bytes = 0;
    // long_entry(1100) passes the 1023-byte limit. A failure 100 bytes into the line is met before
    // that limit, one 1050 bytes in lies past it, and bytes.size() - 2 lies on the file line.
    for (const auto& c : cases) {
        failing_read::failing_offset = c.failing_offset;
        EXPECT_EQ(read(bytes), std::vector<item>{folder_item}) << c.name;
        EXPECT_EQ(answer_, c.answer) << c.name;
    }
}

TEST_F(install_log_read, takes_the_mark_only_before_the_first_line) {
    // The zero makes this a line without text, so a mark after it still counts as being at the
    // start. Its three bytes also leave the UTF-16 units at an odd offset.
    const std::string lead_in("\0a\n", 3);  // a line without text, at an odd length
    const struct {
        const char* name;
        std::string bytes;
        std::vector<item> expected;
    } cases[] = {
        {"mark after a line without text", lead_in + utf16_form(header + folder), {folder_item}},
        {"mark on the second line is text", narrow_form(header + folder) + utf16_form(file), {folder_item}},
        {"UTF-16 without the mark", utf16_form(header + folder).substr(2), {}},
        {"stray byte ending the last line", utf16_form(header + L"1:0100:1 -- C:\\x") + "A", {{1, 0, L"C:\\x"}}},
        {"stray byte after the last line feed", utf16_form(header + folder) + "A", {folder_item}},
    };
    // A mark on a later line reads as plain text, and UTF-16 without the mark is not taken as
    // UTF-16, so its header is not found. An odd byte at the end neither breaks the last line nor
    // adds an entry.
    for (const auto& c : cases)
        EXPECT_EQ(read(c.bytes), c.expected) << c.name;
}

// Lines and code units straddle the reading blocks at every offset of a
// line as the padding of the comment at index 1 grows.
TEST_F(install_log_read, reads_across_block_boundaries) {
    std::wstring entries;
    std::vector<item> expected;
    for (int k = 0; k < 2000; ++k) {
        const std::wstring path = L"C:\\Brelvane\\file_" + std::to_wstring(k) + L".txt";
        entries += std::to_wstring(k) + L":0100:1 -- " + path + L"\r\n";
        expected.push_back({1, 0, path});
    }
    // The entries alone exceed one block in either form, so lines cross the block boundaries.
    ASSERT_GT(entries.size(), read_block_bytes);
    // Each step of padding shifts every later line by one character, and the entry lines here are
    // under 48 characters long. In UTF-16 a step moves two bytes, and the three-byte prefix covers
    // the other parity, so code units themselves are split across blocks.
    for (std::size_t padding = 0; padding < 48; ++padding) {
        const std::wstring text = header + L"//" + std::wstring(padding, L'x') + L"\n" + entries;
        EXPECT_EQ(read(narrow_form(text)), expected) << padding << " (8-bit)";
        EXPECT_EQ(read(utf16_form(text)), expected) << padding << " (UTF-16)";
        EXPECT_EQ(read(std::string("\0a\n", 3) + utf16_form(text)), expected) << padding << " (UTF-16, odd)";
    }
}

TEST_F(install_log_read, survives_damaged_logs) {
    const std::wstring text = full_header + folder + file +
                              L"2:0203:1 -- C:\\Brelvane\\data\\a.dat\n"
                              L"3:0501:1 -- HKLM\\Software\\Brelvane\n"
                              L"4:07FF:0 -- recorded\r\n"
                              L"5:0100:1 --   C:\\Brelvane\\\u00E9t\u00E9.txt  \n"
                              L"6:0000:1 -- C:\\Brelvane\\data";
    // Rounds alternate between the two forms by the parity of round.
    const std::string logs[] = {narrow_form(text), utf16_form(text)};
    // A fixed seed makes every round repeatable, so the round number a failure reports can be
    // replayed.
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = logs[round % 2];
        const int changes = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < changes; ++i) {
            // Each round applies one to four random insertions, deletions or replacements. Cases 2
            // and 3 both replace, so a replacement is twice as likely as either other change.
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
            const char byte = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
            switch (std::uniform_int_distribution<int>(0, 3)(random)) {
            case 0:
                bytes.insert(at, 1, byte);
                break;
            case 1:
                bytes.erase(at, 1);
                break;
            default:
                bytes[at] = byte;
            }
        }
        // One round in eight also cuts the log to a random shorter length, which can leave it
        // empty.
        if (random() % 8 == 0)
            bytes.resize(random() % bytes.size());
        std::vector<item> items;
        // The test tolerates std::bad_alloc from read; the items then stay empty, and only the
        // answer check is skipped.
        try {
            items = read(bytes);
            EXPECT_EQ(answer_, static_cast<DWORD>(ERROR_SUCCESS)) << round;
        } catch (const std::bad_alloc&) {
        }
        // Whatever survives must still obey the entry rules: kind 0 to 7, category -1 to 254 (an
        // FF byte reads as -1, as in the 05FF case), and no path for kinds 5 and 6.
        for (const item& i : items) {
            EXPECT_TRUE(i.kind >= 0 && i.kind <= 7) << round;
            EXPECT_TRUE(i.category >= -1 && i.category <= 254) << round;
            if (i.kind == 5 || i.kind == 6) {
                EXPECT_TRUE(i.path.empty()) << round;
            }
        }
        // Stopping at the first failing round keeps the output down to one round.
        if (HasFailure())
            break;
    }
}

TEST_F(install_log_read, reads_nothing_without_a_log) {
    uninstall::install_log log;
    // No name means no log: nothing is read and the answer is success. A missing file or a folder
    // gives the system's error, and the list stays empty through all three reads.
    EXPECT_EQ(log.read(nullptr), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(log.read((dir_ / L"missing.ulog").c_str()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(log.read(dir_.path().c_str()), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "a folder";
    EXPECT_EQ(log.first, nullptr);
    EXPECT_EQ(log.last, nullptr);
}

// A log that another program holds is not an empty one: the answer says
// why it could not be read, and once it is released it reads whole.
TEST_F(install_log_read, answers_why_a_log_held_elsewhere_cannot_be_read) {
    const auto path = dir_ / L"Uninstall.ulog";
    hm_test::write_file(path, narrow_form(header + folder + file));
    const struct {
        const char* name;
        DWORD access;
        DWORD share;
    } holders[] = {
        {"held without sharing", GENERIC_READ, 0},
        // The reader shares reading only, so that nobody changes the log under it.
        {"open for writing, shared", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.name);
        // The holder opens the file before the read. Because the reader shares reading only, both
        // holders make its open fail.
        uninstall::file_handle held(CreateFileW(path.c_str(), h.access, h.share, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        uninstall::install_log log;
        EXPECT_EQ(log.read(path.c_str()), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_EQ(log.first, nullptr);
        // Closing the holder frees the file. The same install_log object is then read again and
        // must give both entries.
        held.reset();
        EXPECT_EQ(log.read(path.c_str()), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(items_of(log), (std::vector<item>{folder_item, file_item}));
    }
}

}  // namespace
