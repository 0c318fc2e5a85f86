/*
 * Checks the error helpers: throw_system_error must keep a full 32-bit code in
 * std::system_category, throw_logic_error must say "logic error", and system_error_text must give
 * text without trailing line breaks, falling back to E_FAIL's text and to the system's language
 * choice. to_utf8 is run over a table of UTF-16 inputs, including unpaired surrogates that must be
 * dropped. A subclass of hm::exception counts its message() calls, so the tests can show that
 * what() builds its UTF-8 text once, falls back on empty or throwing messages, and how copies and
 * moves treat the built text.
 */
#include "hm/error.hpp"
#include "hm/exception.hpp"
#include "hm/utf8.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace {

TEST(throw_system_error, keeps_all_32_bits_in_the_system_category) {
    // E_FAIL and 0x80070005 are negative as int; each must come back unchanged, not truncated or
    // mapped to a Win32 code.
    for (const int code : {5, static_cast<int>(E_FAIL), static_cast<int>(0x80070005)}) {
        try {
            hm::throw_system_error(code);
            FAIL() << "did not throw";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), code);
            EXPECT_EQ(&e.code().category(), &std::system_category());
        }
    }
}

TEST(throw_logic_error, says_logic_error) {
    try {
        hm::throw_logic_error();
        FAIL() << "did not throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "logic error");
    }
}

TEST(system_error_text, has_no_trailing_line_breaks) {
    // Wine's texts differ from Windows': only their shape is checked.
    for (const DWORD code : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_SUCCESS}}) {
        const std::wstring text = hm::system_error_text(code, 0);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), L'\n') << code;
        EXPECT_NE(text.back(), L'\r') << code;
    }
}

TEST(system_error_text, a_code_without_text_gives_the_text_of_e_fail) {
    const DWORD no_such_code = 0x2000FFFF;  // customer bit set: never a system message
    const std::wstring fallback = hm::system_error_text(static_cast<DWORD>(E_FAIL), 0);
    EXPECT_EQ(hm::system_error_text(no_such_code, 0), fallback);
    EXPECT_FALSE(fallback.empty());
}

TEST(system_error_text, a_language_without_the_text_falls_back_to_the_systems_choice) {
    // The result must match asking with language 0, so a missing translation gives the system's
    // choice rather than an empty string.
    const LANGID unlikely = MAKELANGID(LANG_INUKTITUT, SUBLANG_DEFAULT);
    EXPECT_EQ(hm::system_error_text(ERROR_FILE_NOT_FOUND, unlikely),
              hm::system_error_text(ERROR_FILE_NOT_FOUND, 0));
}

struct utf8_case {
    const char* name;
    std::wstring input;
    std::string expected;
};

TEST(to_utf8, encodes_and_drops_unpaired_surrogates) {
    const utf8_case cases[] = {
        {"empty", L"", ""},
        {"one to three bytes", {L'A', 0xE9, 0x20AC}, "\x41\xC3\xA9\xE2\x82\xAC"},
        {"surrogate pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"lone low surrogate", {L'a', 0xDC00, L'b'}, "ab"},
        {"high surrogate before a letter keeps the letter", {L'x', 0xD800, L'a', L'b'}, "xab"},
        {"high surrogate at the end", {L'a', 0xD800}, "a"},
        {"high surrogate before a pair", {0xD800, 0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
        {"last code point", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {"two-byte boundary", {0x7F, 0x80, 0x7FF, 0x800}, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hm::to_utf8(c.input.data(), c.input.data() + c.input.size()), c.expected) << c.name;
}

class test_exception : public hm::exception {
public:
    explicit test_exception(std::wstring text, const char* standard = nullptr)
        : hm::exception(standard), text_(std::move(text)) {}
    std::wstring message() const override {
        // calls is mutable so the const message() can count; each count is one attempt by what()
        // to build its text.
        ++calls;
        // The text "throw" makes message() throw, which lets the tests reach what()'s fallback for
        // a failing message.
        if (text_ == L"throw")
            throw std::runtime_error("message failed");
        return text_;
    }
    mutable int calls = 0;

private:
    std::wstring text_;
};

TEST(exception, what_is_the_message_in_utf8_built_once) {
    const test_exception e(L"caf\u00e9");
    EXPECT_STREQ(e.what(), "caf\xC3\xA9");
    const char* first = e.what();
    EXPECT_EQ(e.what(), first);
    // One call after three what() calls shows the UTF-8 text is kept and the same pointer handed
    // out.
    EXPECT_EQ(e.calls, 1);
}

TEST(exception, falls_back_when_the_message_is_empty_or_throws) {
    EXPECT_STREQ(test_exception(L"").what(), "Unknown exception");
    EXPECT_STREQ(test_exception(L"", "standard").what(), "standard");
    EXPECT_STREQ(test_exception(L"throw").what(), "Unknown exception");
    EXPECT_STREQ(test_exception(L"throw", "standard").what(), "standard");

    const test_exception empty(L"");
    empty.what();
    empty.what();
    // An empty result is not kept, so two what() calls give two message() calls.
    EXPECT_EQ(empty.calls, 2) << "an empty message is asked for again";
}

TEST(exception, a_copy_builds_again_and_a_move_takes_the_text_over) {
    test_exception original(L"text");
    const char* built = original.what();

    const test_exception copy(original);
    EXPECT_STREQ(copy.what(), "text");
    EXPECT_NE(copy.what(), built);
    // The copy starts with calls at 1, copied from the original, and its own single build raises
    // it to 2; it gets its own buffer, hence a different pointer.
    EXPECT_EQ(copy.calls, 2) << "the copy called message() itself";

    const test_exception moved(std::move(original));
    // The move takes over the built buffer, so what() returns the original's pointer without
    // building again.
    EXPECT_EQ(moved.what(), built);
}

// An empty message lets what() show the standard text: the source of a move,
// by construction or by assignment, keeps it.
TEST(exception, a_moved_from_exception_keeps_its_standard_text) {
    test_exception constructed_from(L"", "standard");
    test_exception assigned_from(L"", "standard");
    const test_exception moved(std::move(constructed_from));
    test_exception target(L"", "other standard");
    target = std::move(assigned_from);

    EXPECT_STREQ(constructed_from.what(), "standard");
    EXPECT_STREQ(assigned_from.what(), "standard");
    EXPECT_STREQ(moved.what(), "standard");
    EXPECT_STREQ(target.what(), "standard");
}

TEST(exception, is_caught_as_std_exception) {
    try {
        throw test_exception(L"wide");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "wide");
    }
}

}  // namespace
