/*
 * Tests the product catalogue. product_name turns a numeric product code into a display name, or
 * throws std::logic_error for a code that names no product. current_product starts at zero.
 * product_install_path reads the recorded install path for a code from the maker's key in the
 * 32-bit registry view. The install-path test first lays out files in a temporary directory and
 * points an environment variable and the current folder at them, so that expanding or completing a
 * path would reach a real file. Each case then writes one registry value and checks that only an
 * existing, fully qualified, terminated string under the product's own value name comes back, and
 * that every other case gives an empty path without throwing.
 */
#include "hm/product.hpp"

#include "support/current_directory.hpp"
#include "support/files.hpp"
#include "support/registry_fixture.hpp"
#include "support/temp_dir.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The table tries both sides of each boundary. For example, 0x0103 names a product while 0x0104
// throws. Every code from 0x0506 upward, including ones above 16 bits up to 0xFFFFFFFF, answers
// the same name.
TEST(product_name, names_every_row_of_the_catalogue_and_refuses_the_gaps) {
    struct code_case {
        hm::product_code code;
        const wchar_t* name;  // null: no product has this code
    };
    const code_case cases[] = {
        {0x0000, nullptr},
        {0x0001, L"Calvoris 2"},
        {0x0080, L"Calvoris 2"},
        {0x0100, L"Calvoris 2"},
        {0x0101, L"Calvoris"},
        {0x0102, L"Calvoris 2"},
        {0x0103, L"Calvoris 3"},
        {0x0104, nullptr},
        {0x0200, nullptr},
        {0x0204, nullptr},
        {0x0205, L"Dernwick 5"},
        {0x0206, L"Dernwick 6"},
        {0x0207, nullptr},
        {0x0300, nullptr},
        {0x0305, nullptr},
        {0x0306, L"Brelvane 6"},
        {0x0307, L"Brelvane 7"},
        {0x0308, L"Fenlowe 7"},
        {0x0400, L"Fenlowe 7"},
        {0x0405, L"Fenlowe 7"},
        {0x0406, L"Fenlowe 6"},
        {0x0407, L"Fenlowe 7"},
        {0x0502, L"Fenlowe 7"},
        {0x0503, nullptr},
        {0x0504, L"Gorvath 4"},
        {0x0505, L"Gorvath 5"},
        {0x0506, L"Hestrel"},
        {0xFFFF, L"Hestrel"},
        {0x10000, L"Hestrel"},
        {0xFFFFFFFF, L"Hestrel"},
    };
    for (const auto& c : cases) {
        // The trace prints the code in hexadecimal, like the table, because one test body covers
        // every row and a failure must say which row it came from.
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code);
        if (c.name) {
            EXPECT_EQ(hm::product_name(c.code), c.name);
            continue;
        }
        // A null name expects std::logic_error whose what() is exactly "logic error". A call that
        // returns reaches ADD_FAILURE, and an exception of another type escapes the loop and fails
        // the whole test.
        try {
            hm::product_name(c.code);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "logic error");
        }
    }
}

TEST(current_product, names_no_product_until_the_program_sets_it) {
    // Zero names no product: product_name throws for it, and the install-path case "no product set
    // yet" uses code 0x0000.
    EXPECT_EQ(hm::current_product, 0u);
}

// Every case writes the maker's real key, "Software\Harkmoor", so the test
// program holds the "hklm_harkmoor" resource lock (product_test.cmake).
TEST(product_install_path, is_an_existing_recorded_path_or_empty_and_never_throws) {
    const hm_test::temp_dir temp;
    const std::wstring dir = temp.path().wstring();
    // The file only has to exist; its two bytes are never read.
    hm_test::write_file(temp / L"app.exe", "MZ");
    boost::filesystem::create_directory(temp / L"Apps");
    // This folder's name is literally the percent reference. The app.exe inside it lets a
    // REG_EXPAND_SZ text that is left unexpanded still name an existing file, which is the case
    // "REG_EXPAND_SZ of a literal name".
    boost::filesystem::create_directory(temp / L"%HM_TEST_DIR%");
    hm_test::write_file(temp / L"%HM_TEST_DIR%" / L"app.exe", "MZ");
    // Would the reader expand references, this one would lead to app.exe.
    ASSERT_TRUE(SetEnvironmentVariableW(L"HM_TEST_DIR", dir.c_str()));
    // Would it take a path that is not fully qualified, the current folder
    // would complete it to the app.exe above.
    const hm_test::current_directory in_temp(dir);

    // Chooses whether the maker's key is written at all, and in which registry view. The
    // 64-bit-only case expects no path, so the reader looks in the 32-bit view.
    enum class key_in { none, view_32, view_64 };
    struct install_case {
        const char* name;
        hm::product_code code;
        key_in key;
        const wchar_t* value_name;  // null: the key holds no value
        DWORD type;
        std::wstring text;
        // When true, one extra wchar_t is added to the written byte count, so the NUL after
        // c_str() is stored with the text.
        bool terminated;
        bool found;  // true: the text comes back as the path
    };
    const std::wstring app = dir + L"\\app.exe";
    // A full path through the literally named folder, which exists only because that folder was
    // created above.
    const std::wstring literal_app = dir + L"\\%HM_TEST_DIR%\\app.exe";
    const install_case cases[] = {
        {"file present", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, app, true, true},
        {"folder present", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, dir + L"\\Apps", true, true},
        {"file absent", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, dir + L"\\gone.exe", true, false},
        {"value absent", 0x0307, key_in::view_32, nullptr, REG_SZ, L"", true, false},
        {"key absent", 0x0307, key_in::none, nullptr, REG_SZ, L"", true, false},
        {"REG_DWORD", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_DWORD, L"", true, false},
        {"text without terminator", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, app, false, false},
        {"empty text", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, L"", true, false},
        {"REG_EXPAND_SZ is not expanded", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_EXPAND_SZ,
         L"%HM_TEST_DIR%\\app.exe", true, false},
        {"REG_EXPAND_SZ of a literal name", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_EXPAND_SZ,
         literal_app, true, true},
        {"another product's value", 0x0307, key_in::view_32, L"Brelvane 6 Path", REG_SZ, app, true, false},
        {"the value named by the code", 0x0306, key_in::view_32, L"Brelvane 6 Path", REG_SZ, app, true, true},
        {"a code without a name", 0x0503, key_in::view_32, L"Brelvane 7 Path", REG_SZ, app, true, false},
        {"no product set yet", 0x0000, key_in::view_32, L"Brelvane 7 Path", REG_SZ, app, true, false},
        {"key in the 64-bit view only", 0x0307, key_in::view_64, L"Brelvane 7 Path", REG_SZ, app, true, false},
        {"a bare file name", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, L"app.exe", true, false},
        {"relative to the current folder", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, L".\\app.exe", true,
         false},
        {"relative to the current folder of a drive", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ,
         dir.substr(0, 2) + L"app.exe", true, false},
        {"rooted on the current drive", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, app.substr(2), true,
         false},
        {"the long form of a full path", 0x0307, key_in::view_32, L"Brelvane 7 Path", REG_SZ, L"\\\\?\\" + app, true,
         true},
    };

    const std::wstring maker_key = L"Software\\Harkmoor";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every iteration must start without the maker's key. A key still present means an earlier
        // case left it or another process wrote it.
        ASSERT_FALSE(hm_test::registry_key_exists(maker_key)) << "left over, or written without the lock";
        std::unique_ptr<hm_test::registry_key> fixture;
        // Rows with key_in::none also have a null value name, so the null fixture is never
        // dereferenced.
        if (c.key != key_in::none)
            fixture = std::make_unique<hm_test::registry_key>(
                maker_key, c.key == key_in::view_64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
        // REG_DWORD rows store the number 1 instead of text, checking that a value of the right
        // name but a non-string type yields no path.
        if (c.value_name && c.type == REG_DWORD)
            fixture->set_dword(c.value_name, 1);
        else if (c.value_name)
            fixture->set_raw(c.value_name, c.type, c.text.c_str(), (c.text.size() + c.terminated) * sizeof(wchar_t));

        boost::filesystem::path result;
        // A throw fails this assertion and ends the test at the first throwing case.
        ASSERT_NO_THROW(result = hm::product_install_path(c.code));
        EXPECT_EQ(result.wstring(), c.found ? c.text : L"");
    }
}

}  // namespace
