/*
 * Tests reading values and opening keys under HKEY_LOCAL_MACHINE through hm::reg. One fixture key
 * with a unique name gets a value for each shape in the table, written with a raw type and raw
 * bytes. Each shape is then read by read_string, read_dword and try_read_dword, each starting from
 * a preset output so that an untouched output can be seen. The opening tests cover four cases: a
 * missing key yields a null key on which reads throw; malformed names throw an error other than
 * not-found; only the 32-bit view is visible; and moving a key hands its handle over and leaves
 * the source null.
 */
#include "hm/reg/key.hpp"
#include "hm/reg/read.hpp"

#include "support/registry_fixture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace {

// Outputs start at these presets. A read that answers false, or throws, must leave them unchanged,
// and the checks compare against them.
const std::wstring text_preset = L"preset";
const int number_preset = 12345;

// Gives the raw UTF-16 bytes of the characters with no terminator added; for example, L"abc" gives
// 6 bytes. with_nul adds the terminator where a case wants one.
std::string bytes_of(const std::wstring& chars) {
    return std::string(reinterpret_cast<const char*>(chars.data()), chars.size() * sizeof(wchar_t));
}

// Takes the first size_bytes bytes of the number as it lies in memory, so on x86 bytes_of(7, 2) is
// 07 00. size_bytes must not exceed 8, the size of unsigned long long.
std::string bytes_of(unsigned long long number, std::size_t size_bytes) {
    return std::string(reinterpret_cast<const char*>(&number), size_bytes);
}

std::wstring with_nul(const std::wstring& text) {
    return text + L'\0';
}

// absent means read_dword and try_read_dword both return false. read means both return true with
// the number. invalid_data means read_dword throws a system_error carrying ERROR_INVALID_DATA
// while try_read_dword returns false.
enum class dword_answer { absent, read, invalid_data };

// When stored is false, no value is written, so the name is missing from the key. string_read and
// text give read_string's expected answer and output; dword and number give those of the two DWORD
// readers.
struct value_shape {
    const char* name;
    bool stored;
    DWORD type;
    std::string bytes;
    bool string_read;
    std::wstring text;
    dword_answer dword;
    int number;
};

// Widens the shape's name one char at a time, which is only correct for ASCII names such as those
// in the table.
std::wstring value_name_of(const value_shape& shape) {
    return std::wstring(shape.name, shape.name + std::strlen(shape.name));
}

TEST(registry_read, answers_each_value_shape) {
    using d = dword_answer;
    const std::wstring program = L"C:\\Program Files\\x.exe";
    const std::wstring expandable = L"%ProgramFiles%\\x.exe";
    // Six characters, ending in a NUL. The expected text is the first five, so the reader drops
    // only the final terminator and keeps the inner NUL.
    const std::wstring embedded_nul(L"ab\0cd\0", 6);
    // Among the rows: 7 bytes (three characters and half a terminator) and a single byte are
    // refused as strings. 0 bytes reads as an empty string. A DWORD of all bits reads into int as
    // -1. A DWORD of any size other than 4 bytes is invalid data.
    const value_shape shapes[] = {
        {"missing value", false, REG_NONE, "", false, L"", d::absent, 0},
        {"REG_SZ with terminator", true, REG_SZ, bytes_of(with_nul(program)), true, program, d::absent, 0},
        {"REG_SZ without terminator", true, REG_SZ, bytes_of(L"abc"), false, L"", d::absent, 0},
        {"REG_SZ of an odd byte count", true, REG_SZ, bytes_of(with_nul(L"abc")).substr(0, 7), false, L"", d::absent, 0},
        {"REG_SZ of one byte", true, REG_SZ, std::string(1, '\0'), false, L"", d::absent, 0},
        {"REG_SZ with an embedded NUL", true, REG_SZ, bytes_of(embedded_nul), true, embedded_nul.substr(0, 5),
         d::absent, 0},
        {"REG_SZ of 0 bytes", true, REG_SZ, "", true, L"", d::absent, 0},
        {"REG_SZ of just the NUL", true, REG_SZ, bytes_of(with_nul(L"")), true, L"", d::absent, 0},
        {"REG_EXPAND_SZ is not expanded", true, REG_EXPAND_SZ, bytes_of(with_nul(expandable)), true, expandable,
         d::absent, 0},
        {"REG_EXPAND_SZ without terminator", true, REG_EXPAND_SZ, bytes_of(expandable), false, L"", d::absent, 0},
        {"REG_MULTI_SZ", true, REG_MULTI_SZ, bytes_of(std::wstring(L"a\0b\0\0", 5)), false, L"", d::absent, 0},
        {"REG_BINARY", true, REG_BINARY, bytes_of(7, 4), false, L"", d::absent, 0},
        {"REG_DWORD of all bits", true, REG_DWORD, bytes_of(0xFFFFFFFF, 4), false, L"", d::read, -1},
        {"REG_DWORD", true, REG_DWORD, bytes_of(0x12345678, 4), false, L"", d::read, 0x12345678},
        {"REG_DWORD of 2 bytes", true, REG_DWORD, bytes_of(7, 2), false, L"", d::invalid_data, 0},
        {"REG_DWORD of 0 bytes", true, REG_DWORD, "", false, L"", d::invalid_data, 0},
        {"REG_DWORD of 8 bytes", true, REG_DWORD, bytes_of(7, 8), false, L"", d::invalid_data, 0},
        {"REG_DWORD_BIG_ENDIAN", true, REG_DWORD_BIG_ENDIAN, bytes_of(7, 4), false, L"", d::absent, 0},
        {"REG_QWORD", true, REG_QWORD, bytes_of(7, 8), false, L"", d::absent, 0},
    };

    hm_test::registry_key fixture(hm_test::unique_registry_key_name());
    for (const auto& shape : shapes)
        if (shape.stored)
            fixture.set_raw(value_name_of(shape), shape.type, shape.bytes.data(), shape.bytes.size());
    // The key is opened only after every value has been written, so each read sees the complete
    // set.
    const hm::reg::key key = hm::reg::open_local_machine(fixture.name());
    ASSERT_TRUE(key);

    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::wstring value_name = value_name_of(shape);

        std::wstring text = text_preset;
        EXPECT_EQ(hm::reg::read_string(key, text, value_name), shape.string_read);
        // The streamed length helps spot text with stray trailing characters, which prints almost
        // like the expected text.
        EXPECT_EQ(text, shape.string_read ? shape.text : text_preset) << "text length " << text.size();

        const bool dword_read = shape.dword == d::read;
        const int expected_number = dword_read ? shape.number : number_preset;
        int number = number_preset;
        if (shape.dword == d::invalid_data) {
            try {
                hm::reg::read_dword(key, number, value_name);
                ADD_FAILURE() << "read_dword did not throw";
            } catch (const std::system_error& e) {
                EXPECT_EQ(e.code().value(), ERROR_INVALID_DATA);
            }
        } else {
            EXPECT_EQ(hm::reg::read_dword(key, number, value_name), dword_read);
        }
        EXPECT_EQ(number, expected_number);

        // The number is reset so that try_read_dword's own effect is checked apart from
        // read_dword's.
        number = number_preset;
        EXPECT_EQ(hm::reg::try_read_dword(key, number, value_name), dword_read);
        EXPECT_EQ(number, expected_number);
    }
}

TEST(registry_open, a_missing_key_is_null_and_reading_from_it_throws) {
    const std::wstring never_created = hm_test::unique_registry_key_name();
    hm::reg::key key;
    // A missing key is not an error at open time: it yields an empty key whose handle is null.
    ASSERT_NO_THROW(key = hm::reg::open_local_machine(never_created));
    EXPECT_FALSE(key);
    EXPECT_EQ(key.handle(), nullptr);

    // Absence is the key's answer; a read that goes ahead anyway is a real error.
    std::wstring text = text_preset;
    EXPECT_THROW(hm::reg::read_string(key, text, L"v"), std::system_error);
    int number = number_preset;
    EXPECT_THROW(hm::reg::read_dword(key, number, L"v"), std::system_error);
    // On the null key, the try form answers false, while both plain reads above throw.
    EXPECT_FALSE(hm::reg::try_read_dword(key, number, L"v"));
    EXPECT_EQ(text, text_preset);
    EXPECT_EQ(number, number_preset);
}

TEST(registry_open, throws_the_errors_other_than_absence) {
    // Wine grants every access to a key whatever its access list says, so a
    // name the system rejects (a component over 255 characters) stands in for
    // the refused open.
    const std::wstring bad_names[] = {L"Software\\" + std::wstring(300, L'x'), L"\\Software"};
    // One name has a component of 300 characters and the other starts with a backslash. Each must
    // throw a system_error that is neither not-found nor success, so only absence turns into a
    // null key.
    for (const auto& name : bad_names) {
        try {
            hm::reg::open_local_machine(name);
            ADD_FAILURE() << "no exception for a name of " << name.size() << " characters";
        } catch (const std::system_error& e) {
            EXPECT_NE(e.code().value(), ERROR_FILE_NOT_FOUND);
            EXPECT_NE(e.code().value(), ERROR_SUCCESS);
        }
    }
}

TEST(registry_open, sees_the_32_bit_view_only) {
    const std::wstring name = hm_test::unique_registry_key_name();
    hm_test::registry_key only_64_bit(name, KEY_WOW64_64KEY);
    only_64_bit.set_string(L"v", L"64-bit view");
    // A key that exists only in the 64-bit view opens as absent.
    EXPECT_FALSE(hm::reg::open_local_machine(name)) << "the key exists in the 64-bit view only";

    // Once the same name is created through the fixture's default view, open_local_machine
    // succeeds and sees only the value written there.
    hm_test::registry_key in_32_bit(name);
    in_32_bit.set_string(L"w", L"32-bit view");
    const hm::reg::key key = hm::reg::open_local_machine(name);
    ASSERT_TRUE(key);
    std::wstring text;
    EXPECT_FALSE(hm::reg::read_string(key, text, L"v"));
    ASSERT_TRUE(hm::reg::read_string(key, text, L"w"));
    EXPECT_EQ(text, L"32-bit view");
}

TEST(registry_open, a_moved_key_keeps_one_owner) {
    hm_test::registry_key fixture(hm_test::unique_registry_key_name());
    fixture.set_dword(L"n", 42);

    hm::reg::key first = hm::reg::open_local_machine(fixture.name());
    const HKEY handle = first.handle();
    // Move construction hands over the same handle and leaves the source null, so only one key
    // closes it.
    hm::reg::key second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.handle(), handle);

    hm::reg::key third = hm::reg::open_local_machine(fixture.name());
    // Move assignment onto an already open key replaces that key's handle. The moved handle still
    // reads the stored value.
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.handle(), handle);
    int number = 0;
    EXPECT_TRUE(hm::reg::read_dword(third, number, L"n"));
    EXPECT_EQ(number, 42);
}

}  // namespace
