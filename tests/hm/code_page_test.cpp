#include "hm/code_page.hpp"

#include "support/wine.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

constexpr LCID english_us = 0x0409;  // ANSI code page 1252
constexpr LCID russian = 0x0419;     // ANSI code page 1251
constexpr LCID hindi = 0x0439;       // no ANSI code page of its own

// CP_THREAD_ACP follows the thread locale; each test sets its own and puts
// the old one back.
class code_page : public ::testing::Test {
protected:
    void use_thread_locale(LCID lcid) { ASSERT_TRUE(SetThreadLocale(lcid)); }
    void TearDown() override { SetThreadLocale(saved_); }

private:
    LCID saved_ = GetThreadLocale();
};

std::wstring a2w(const std::string& s) {
    return hm::a2w(s.data(), s.data() + s.size());
}

std::string w2a(const std::wstring& s) {
    return hm::w2a(s.data(), s.data() + s.size());
}

// Repeats a pattern of narrow characters and their UTF-16 forms to a length.
struct repeated {
    std::string bytes;
    std::wstring units;
};

repeated repeat(std::size_t length) {
    const std::string narrow = "a\xE9\x80";  // 0x80 is the euro sign in 1252
    const std::wstring wide = {L'a', 0x00E9, 0x20AC};
    repeated r;
    for (std::size_t i = 0; i < length; ++i) {
        r.bytes += narrow[i % narrow.size()];
        r.units += wide[i % wide.size()];
    }
    return r;
}

TEST_F(code_page, both_directions_agree_on_1252_around_the_stack_buffer_limits) {
    use_thread_locale(english_us);
    // 255 and 256 bytes are the last and first to need the heap in a2w (two
    // bytes a unit); 102 and 103 units in w2a (five bytes a unit).
    const hm::a2w_converter convert;
    std::wstring reused = L"left over from before";
    for (const std::size_t length : {0u, 1u, 102u, 103u, 255u, 256u, 70000u, 3u}) {
        const repeated r = repeat(length);
        EXPECT_EQ(a2w(r.bytes), r.units) << length;
        EXPECT_EQ(w2a(r.units), r.bytes) << length;
        convert(r.bytes.data(), r.bytes.data() + r.bytes.size(), reused);
        EXPECT_EQ(reused, r.units) << length << " (converter)";
    }
}

TEST_F(code_page, follows_the_threads_ansi_code_page) {
    use_thread_locale(russian);
    EXPECT_EQ(a2w("\xE9"), std::wstring(1, wchar_t{0x0439}));
    std::wstring converted;
    hm::a2w_converter()("\xE9", "\xE9" + 1, converted);
    EXPECT_EQ(converted, std::wstring(1, wchar_t{0x0439}));
    EXPECT_EQ(w2a(std::wstring(1, wchar_t{0x0439})), "\xE9");
    EXPECT_EQ(w2a(std::wstring(1, wchar_t{0x00E9})), "?");
}

TEST_F(code_page, a_character_the_code_page_lacks_never_becomes_a_lookalike) {
    use_thread_locale(english_us);
    // Best fit would give "A", "8" and "a" for these.
    const std::wstring lacking = {0x0100, 0x221E, 0x0101};
    EXPECT_EQ(w2a(L"x" + lacking + L"y"), "x???y");
}

// UTF-8 can be the ANSI code page (a user setting since Windows 10); the
// thread's locale then stands for it, and a log line read with the flags of
// other code pages would read as empty.
TEST_F(code_page, an_8_bit_log_line_reads_when_the_ansi_code_page_is_utf8) {
    if (!hm_test::wine::gives_utf8_to_locales_without_an_ansi_code_page())
        GTEST_SKIP() << "Windows runs a thread under UTF-8 only by the user's choice";
    use_thread_locale(hindi);
    CPINFOEXW info{};
    ASSERT_TRUE(GetCPInfoExW(CP_THREAD_ACP, 0, &info));
    ASSERT_EQ(info.CodePage, static_cast<UINT>(CP_UTF8));

    const hm::details::conversion_flags flags = hm::details::conversion_flags_for(CP_THREAD_ACP);
    EXPECT_EQ(flags.to_wide, 0u);
    EXPECT_EQ(flags.to_narrow, 0u);

    const std::string line = "F C:\\Programme\\Caf\xC3\xA9\\\xE2\x82\xAC.dll";
    const std::wstring read = L"F C:\\Programme\\Caf\u00E9\\\u20AC.dll";
    EXPECT_EQ(a2w(line), read);
    std::wstring converted;
    hm::a2w_converter()(line.data(), line.data() + line.size(), converted);
    EXPECT_EQ(converted, read);
    EXPECT_EQ(w2a(read), line);
}

// The flags that keep other conversions exact, per code page, and a line of
// a log read through the facet with the flags chosen.
struct flags_case {
    UINT code_page;
    bool takes_flags;
    std::string bytes;
    std::wstring read;
};

const std::string ascii_line = "F C:\\Brelvane\\Uninstall.ulog";
const std::wstring ascii_read = L"F C:\\Brelvane\\Uninstall.ulog";

TEST(conversion_flags, are_withheld_exactly_where_windows_refuses_them) {
    const flags_case cases[] = {
        {CP_UTF8, false, "Caf\xC3\xA9", L"Caf\u00E9"},
        {CP_UTF7, false, "Caf+AOk-", L"Caf\u00E9"},
        {54936, false, ascii_line, ascii_read},  // GB 18030
        // ISO 2022
        {50220, false, ascii_line, ascii_read},
        {50221, false, ascii_line, ascii_read},
        {50222, false, ascii_line, ascii_read},
        {50225, false, ascii_line, ascii_read},
        {50227, false, ascii_line, ascii_read},
        {50229, false, ascii_line, ascii_read},
        // ISCII
        {57002, false, ascii_line, ascii_read},
        {57003, false, ascii_line, ascii_read},
        {57004, false, ascii_line, ascii_read},
        {57005, false, ascii_line, ascii_read},
        {57006, false, ascii_line, ascii_read},
        {57007, false, ascii_line, ascii_read},
        {57008, false, ascii_line, ascii_read},
        {57009, false, ascii_line, ascii_read},
        {57010, false, ascii_line, ascii_read},
        {57011, false, ascii_line, ascii_read},
        // The symbol code page reads every byte from 0x20 as a private-use character.
        {CP_SYMBOL, false, "ab", L"\uF061\uF062"},

        {1252, true, "Caf\xE9", L"Caf\u00E9"},
        {1251, true, "\xE9", L"\u0439"},
        {437, true, "Caf\x82", L"Caf\u00E9"},
        {932, true, "\x82\xA0", L"\u3042"},
        {936, true, "\xC4\xE3", L"\u4F60"},
        {949, true, "\xB0\xA1", L"\uAC00"},
        {950, true, "\xA4\xA4", L"\u4E2D"},
        {20932, true, "\xA4\xA2", L"\u3042"},  // EUC-JP, beside the ISO 2022 ones
    };
    for (const flags_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code page " << c.code_page);
        const hm::details::conversion_flags flags = hm::details::conversion_flags_for(c.code_page);
        EXPECT_EQ(flags.to_wide, c.takes_flags ? static_cast<std::uint32_t>(MB_PRECOMPOSED) : 0u);
        EXPECT_EQ(flags.to_narrow, c.takes_flags ? static_cast<std::uint32_t>(WC_NO_BEST_FIT_CHARS) : 0u);

        if (!c.takes_flags && hm_test::wine::cannot_show_refused_conversion_flags(c.code_page))
            continue;
        const hm::details::w2a_codecvt facet(c.code_page);
        std::mbstate_t state{};
        std::wstring units(c.bytes.size(), L'\0');
        const char* from_next = nullptr;
        wchar_t* to_next = nullptr;
        EXPECT_EQ(facet.in(state, c.bytes.data(), c.bytes.data() + c.bytes.size(), from_next, units.data(),
                           units.data() + units.size(), to_next),
                  std::codecvt_base::ok);
        EXPECT_EQ(std::wstring(units.data(), to_next), c.read);
    }
}

TEST(w2a_codecvt, answers_for_a_multibyte_code_page) {
    const hm::details::w2a_codecvt facet(CP_THREAD_ACP);
    EXPECT_FALSE(facet.always_noconv());
    EXPECT_EQ(facet.max_length(), 5);
    EXPECT_EQ(facet.encoding(), 0);
}

TEST(w2a_codecvt, length_counts_units_up_to_max) {
    const hm::details::w2a_codecvt facet(1252);
    const std::string bytes = "abcdef";
    std::mbstate_t state{};
    EXPECT_EQ(facet.length(state, bytes.data(), bytes.data() + bytes.size(), 100), 6);
    EXPECT_EQ(facet.length(state, bytes.data(), bytes.data() + bytes.size(), 4), 4);
}

TEST(w2a_codecvt, in_and_out_fail_whole_when_the_output_is_too_small) {
    const hm::details::w2a_codecvt facet(1252);
    std::mbstate_t state{};

    const std::string bytes = "abc";
    wchar_t units[2] = {};
    const char* from_next = nullptr;
    wchar_t* to_next = nullptr;
    EXPECT_EQ(facet.in(state, bytes.data(), bytes.data() + bytes.size(), from_next, units, units + 2, to_next),
              std::codecvt_base::error);
    EXPECT_EQ(to_next, units);
    EXPECT_EQ(from_next, bytes.data() + bytes.size());

    const std::wstring wide = L"abc";
    char narrow[2] = {};
    const wchar_t* wide_next = nullptr;
    char* narrow_next = nullptr;
    EXPECT_EQ(facet.out(state, wide.data(), wide.data() + wide.size(), wide_next, narrow, narrow + 2, narrow_next),
              std::codecvt_base::error);
    EXPECT_EQ(narrow_next, narrow);
}

// UTF-8 can be the ANSI code page (a user setting since Windows 10); the
// conversion functions refuse the flags that the other code pages take.
TEST(w2a_codecvt, converts_utf8_both_ways) {
    const hm::details::w2a_codecvt facet(CP_UTF8);
    std::mbstate_t state{};
    const std::string bytes = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::wstring units = {L'C', L'a', L'f', 0x00E9, L' ', 0x20AC, L' ', 0xD83D, 0xDE00};

    EXPECT_EQ(facet.length(state, bytes.data(), bytes.data() + bytes.size(), 100), static_cast<int>(units.size()));

    std::wstring wide(units.size(), L'\0');
    const char* from_next = nullptr;
    wchar_t* to_next = nullptr;
    ASSERT_EQ(facet.in(state, bytes.data(), bytes.data() + bytes.size(), from_next, wide.data(),
                       wide.data() + wide.size(), to_next),
              std::codecvt_base::ok);
    EXPECT_EQ(std::wstring(wide.data(), to_next), units);

    std::string narrow(units.size() * facet.max_length(), '\0');
    const wchar_t* wide_next = nullptr;
    char* narrow_next = nullptr;
    ASSERT_EQ(facet.out(state, units.data(), units.data() + units.size(), wide_next, narrow.data(),
                        narrow.data() + narrow.size(), narrow_next),
              std::codecvt_base::ok);
    EXPECT_EQ(std::string(narrow.data(), narrow_next), bytes);
}

TEST(w2a_codecvt, an_unknown_code_page_converts_nothing) {
    const hm::details::w2a_codecvt facet(12345);
    std::mbstate_t state{};
    const std::string bytes = "abc";
    EXPECT_EQ(facet.length(state, bytes.data(), bytes.data() + bytes.size(), 100), 0);
    wchar_t units[8] = {};
    const char* from_next = nullptr;
    wchar_t* to_next = nullptr;
    EXPECT_EQ(facet.in(state, bytes.data(), bytes.data() + bytes.size(), from_next, units, units + 8, to_next),
              std::codecvt_base::error);
    EXPECT_EQ(to_next, units);
}

}  // namespace
