/*
 * Checks uninstall::parse_entry_line against by_stream, an oracle that reads the same fields with
 * a wide string stream. Those fields are a decimal number, a colon, a hexadecimal code whose high
 * part is the kind and whose low byte is the category, a colon, a 0 or 1 flag, the marker "--",
 * and the path after it with leading white space trimmed. A fixed table pins the answers of both.
 * line_maker then produces 60000 lines from a seed, and on each of them the parser must agree with
 * the oracle.
 */
#include "uninstall/install_log_line.hpp"

#include <boost/algorithm/string/trim.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <locale>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Refused results compare equal whatever their fields hold, because by_stream may already have set
// the kind or category before it refuses.
struct result {
    bool accepted = false;
    std::int32_t kind = 0;
    std::int32_t category = 0;
    std::wstring path;

    bool operator==(const result& other) const {
        return accepted == other.accepted &&
               (!accepted || (kind == other.kind && category == other.category && path == other.path));
    }
};

// Google Test finds this through argument-dependent lookup to print results in failures.
// Characters outside printable ASCII show as '?'.
void PrintTo(const result& r, std::ostream* out) {
    if (!r.accepted) {
        *out << "refused";
        return;
    }
    *out << "{" << r.kind << ", " << r.category << ", \"";
    for (const wchar_t c : r.path)
        *out << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    *out << "\"}";
}

std::string printable(const std::wstring& text) {
    std::ostringstream out;
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F)
            out << static_cast<char>(c);
        else
            out << "\\u" << std::hex << std::setw(4) << std::setfill('0') << static_cast<unsigned>(c) << std::dec;
    }
    return out.str();
}

// The grammar as the format defines it: the fields extracted from a stream
// over the line, and the path taken behind tellg().
result by_stream(const std::wstring& text) {
    // The stream uses the global locale, so each >> first skips white space as that locale's ctype
    // facet classifies it.
    std::wistringstream in(text);
    int number = 0;
    wchar_t separator = 0;
    int code = 0;
    wchar_t flag = 0;
    std::wstring marker;
    result r;
    // An int that overflows sets failbit, so "2147483648" is refused. "-0" reads as 0 and passes
    // the sign check.
    if (!(in >> number) || number < 0)
        return r;
    if (!(in >> separator) || separator != L':')
        return r;
    // The base set here stays set, but the later extractions read a character and a word, which
    // the base does not touch. Base 16 takes an optional 0x prefix, so "0x100" reads as 256, while
    // "0x" alone fails, and so does "80000000", which overflows int.
    if (!(in >> std::setbase(16) >> code))
        return r;
    // For example, 0x05FF gives kind 5 and low byte 0xFF, which stands for category -1, while
    // 0x02AB gives kind 2 and category 0xAB. "-100" reads as -256, whose kind -1 is refused.
    r.kind = code >> 8;
    if (r.kind < 0 || r.kind > 7)
        return r;
    r.category = (code & 0xFF) == 0xFF ? -1 : code & 0xFF;
    if (!(in >> separator) || separator != L':')
        return r;
    // Only one character is read, so "01" leaves "1" as the marker and is refused, and "2" fails
    // here.
    if (!(in >> flag) || (flag != L'0' && flag != L'1'))
        return r;
    // The marker is a word up to white space, so "--x" is refused, while "1--  x" gives the flag
    // '1' and then the marker "--".
    if (!(in >> marker) || marker != L"--")
        return r;
    // When the marker ended the text, eofbit is set and tellg answers -1, so the path stays empty,
    // as "4:0103:0 --" expects.
    const std::wistringstream::pos_type at = in.tellg();
    if (at != std::wistringstream::pos_type(-1)) {
        r.path = text.substr(static_cast<std::size_t>(at));
        // Only the left side is trimmed, so "   x  y " gives "x  y " with its trailing space kept.
        boost::algorithm::trim_left(r.path);
    }
    r.accepted = true;
    return r;
}

// The white space class is built from the same global locale the stream uses, so both judge the
// same characters as space.
result by_parser(const std::wstring& text) {
    const std::locale global;
    const uninstall::white_space_class white_space(std::use_facet<std::ctype<wchar_t>>(global));
    uninstall::entry_line line;
    result r;
    r.accepted = uninstall::parse_entry_line(text, white_space, line);
    if (r.accepted) {
        r.kind = line.kind;
        r.category = line.category;
        // The path is copied into an owned string before line goes out of scope.
        r.path = std::wstring(line.path);
    }
    return r;
}

result accepted(std::int32_t kind, std::int32_t category, std::wstring path) {
    return {true, kind, category, std::move(path)};
}

// A default result, whose accepted flag is false.
const result refused{};

// Each row is first checked against the oracle, so the table itself is proven before it judges the
// parser. For example, "- 1" is refused because a sign must touch its digits.
TEST(entry_line, parses_numbers_signs_prefixes_and_white_space_as_the_stream_does) {
    const struct {
        std::wstring text;
        result expected;
    } cases[] = {
        {L"4:0103:1 -- C:\\Data\\settings.ini", accepted(1, 3, L"C:\\Data\\settings.ini")},
        {L"9:05FF:1 -- x", accepted(5, -1, L"x")},
        {L"4:0103:0 --", accepted(1, 3, L"")},
        {L"4:0103:0 --   ", accepted(1, 3, L"")},
        {L"1:0100:1--  x", accepted(1, 0, L"x")},
        {L" \t1 : 0100 :\t1   --   x  y ", accepted(1, 0, L"x  y ")},
        {L"+1:+0100:1 -- x", accepted(1, 0, L"x")},
        {L"-0:-0:1 -- x", accepted(0, 0, L"x")},
        {L"- 1:0100:1 -- x", refused},
        {L"-1:0100:1 -- x", refused},
        {L"1:-100:1 -- x", refused},
        {L"007:0100:1 -- x", accepted(1, 0, L"x")},
        {L"0x7:0100:1 -- x", refused},
        {L"1:0x100:1 -- x", accepted(1, 0, L"x")},
        {L"1:0X2aB:1 -- x", accepted(2, 0xAB, L"x")},
        {L"1:0x:1 -- x", refused},
        {L"1:0x0x100:1 -- x", refused},
        {L"1:00x100:1 -- x", refused},
        {L"1:x100:1 -- x", refused},
        {L"1:0g:1 -- x", refused},
        {L"2147483647:0100:1 -- x", accepted(1, 0, L"x")},
        {L"2147483648:0100:1 -- x", refused},
        {L"99999999999999999999:0100:1 -- x", refused},
        {L"1:7FFFFFFF:1 -- x", refused},
        {L"1:80000000:1 -- x", refused},
        {L"1:000000000000000000000000000000000000000000000000007FF:1 -- x", accepted(7, -1, L"x")},
        {L"1:0800:1 -- x", refused},
        {L"1:0100:2 -- x", refused},
        {L"1:0100:1 --x", refused},
        {L"1:0100:1 -", refused},
        {L"1:0100:1", refused},
        {L"1:0100:", refused},
        {L"1:", refused},
        {L"", refused},
        {L"1.5:0100:1 -- x", refused},
        {L"1:01.00:1 -- x", refused},
        {L"\uFF11:0100:1 -- x", refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.text));
        EXPECT_EQ(by_stream(c.text), c.expected) << "the oracle disagrees with the table";
        EXPECT_EQ(by_parser(c.text), c.expected);
    }
}

// Lines made of pieces that each field's extraction treats in its own way,
// mostly in the grammar's order so that many get far, with white space of
// every class that the locale may know.
class line_maker {
public:
    // With a fixed seed the lines repeat from run to run, and a failure names the line's index.
    // uniform_int_distribution's output can still differ between standard libraries.
    explicit line_maker(std::uint32_t seed) : random_(seed) {}

    // One line in eight is a loose run of 1 to 12 pieces. The rest follow the fields' order, so
    // many of them get far into the grammar.
    std::wstring make() {
        std::wstring line;
        if (pick(8) == 0) {
            const int pieces = 1 + pick(12);
            for (int i = 0; i < pieces; ++i)
                line += any_piece();
            return line;
        }
        line += space() + number() + space() + separator() + space() + number() + space() + separator() + space() +
                flag() + space() + marker() + path();
        return line;
    }

private:
    // Answers a uniform number from 0 to n-1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    template <std::size_t N>
    std::wstring one_of(const std::wstring (&choices)[N]) {
        return choices[pick(static_cast<int>(N))];
    }

    // Mostly what the grammar wants, so that lines get past this field.
    template <std::size_t N>
    std::wstring mostly(const wchar_t* usual, const std::wstring (&choices)[N]) {
        // One time in five a choice from the list, otherwise the usual value. Repeated entries in
        // a list weight those entries.
        return pick(5) == 0 ? one_of(choices) : usual;
    }

    // Mixes characters that the locale may or may not class as white space, such as U+00A0, U+200B
    // and U+FEFF, so the parser's class must match the stream's.
    std::wstring space() {
        static const std::wstring spaces[] = {L"",       L"",       L"",       L" ",      L"\t",     L"  ",
                                              L"\v",     L"\f",     L"\r",     L"\n",     L"\u00A0", L"\u0085",
                                              L"\u1680", L"\u2000", L"\u2007", L"\u200B", L"\u2028", L"\u3000",
                                              L"\uFEFF", L"\x1C",   L"\x1F"};
        return mostly(L"", spaces);
    }

    // Both number fields come from this one generator, so prefixes such as "0x" also reach the
    // decimal field, where they are refused.
    std::wstring number() {
        static const std::wstring signs[] = {L"", L"", L"", L"-", L"+", L"--", L"+-"};
        static const std::wstring prefixes[] = {L"", L"", L"", L"0", L"0x", L"0X", L"00", L"0x0x", L"x"};
        static const std::wstring digits[] = {
            L"0",         L"1",         L"7",          L"42",         L"100",        L"0100",     L"0103",
            L"05FF",      L"07ff",      L"0800",       L"2aB",        L"FF",         L"fFf",      L"g",
            L"",          L"2147483647", L"2147483648", L"4294967295", L"4294967296", L"7FFFFFFF", L"80000000",
            L"FFFFFFFF",  L"100000000",  L"99999999999999999999",     L"1.5",        L"1,000",    L"\u0661",
            L"\uFF10",    L"0x",        L"00000000000000000000000000000000000007FF"};
        return mostly(L"", signs) + mostly(L"", prefixes) + mostly(L"1", digits);
    }

    std::wstring separator() {
        static const std::wstring separators[] = {L":", L":", L":", L":", L";", L"", L"::", L"\uFF1A"};
        return mostly(L":", separators);
    }

    std::wstring flag() {
        static const std::wstring flags[] = {L"0", L"1", L"1", L"2", L"", L"01", L"x", L"-"};
        return mostly(L"1", flags);
    }

    std::wstring marker() {
        static const std::wstring markers[] = {L"--", L"--", L"--", L"-", L"---", L"--x", L"", L"\u2014"};
        return mostly(L"--", markers);
    }

    std::wstring path() {
        static const std::wstring paths[] = {L"",          L" C:\\App",      L"  C:\\My Files\\a b.txt", L"\tx",
                                             L" x ",       L"C:\\glued",     L" \u3000C:\\wide",         L" \u00E9t\u00E9",
                                             L" -- -- --", L" 1:0100:1 -- x"};
        // Leading white space before the path must be trimmed. Paths that contain "--" or a whole
        // second line must be taken as they stand.
        return space() + mostly(L" C:\\App", paths);
    }

    std::wstring any_piece() {
        static const std::wstring pieces[] = {L"0",  L"1",  L"7",  L"00", L"0x", L"0X", L"x",  L"-",      L"+",
                                              L"F",  L"a",  L"G",  L":",  L"--", L" ",  L"\t", L"\u3000", L"\u00A0",
                                              L"\r", L"\v", L"C:\\p", L"2147483648", L"FFFFFFFF", L"\u0661"};
        return one_of(pieces);
    }

    std::mt19937 random_;
};

// ASSERT_EQ stops at the first disagreement, whose index and text are printed.
TEST(entry_line, agrees_with_the_stream_on_generated_lines) {
    line_maker maker(20261216);
    int accepted_lines = 0;
    for (int i = 0; i < 60000; ++i) {
        const std::wstring text = maker.make();
        const result expected = by_stream(text);
        ASSERT_EQ(by_parser(text), expected) << "line " << i << ": \"" << printable(text) << "\"";
        accepted_lines += expected.accepted;
    }
    // Both answers are compared for accepted lines too, not only refusals.
    EXPECT_GT(accepted_lines, 1000);
}

}  // namespace
