#include "hm/lang/settings.hpp"
#include "hm/res/string.hpp"
#include "hm/res/text_or_id.hpp"

#include "support/case_name.hpp"
#include "support/guarded_resource.hpp"
#include "support/helper_program.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The strings of string_test.rc.
const std::wstring uninstall_text = L"D\u00E9sinstaller \u2013 \u2713";

struct string_case {
    std::uint16_t id;
    const wchar_t* expected;  // null: missing
};

TEST(find_string, reads_the_executables_tables_in_place) {
    const string_case cases[] = {
        {1000, uninstall_text.c_str()},  // entry 8 of block 63
        {1001, L"Only in the executable"},
        {1006, L"six"},
        {1005, L""},                     // an empty entry before a text
        {1007, L""},                     // the last entry of the block, empty
        {1008, L"next block"},           // entry 0 of block 64
        {1023, L""},
        {992, L""},                      // entry 0 of block 63
        {2000, nullptr},                 // no block 126
        {1600, L"ab"},                   // a block that ends after three entries
        {1601, L""},
        {1602, L"c"},
        {1603, nullptr},                 // the walk reaches the block's end
        {1615, nullptr},
        {1616, L"x"},
        {1617, nullptr},                 // its text would run past the block
        {1618, nullptr},                 // so would the walk
        {1632, L"ab"},                   // ends exactly at the block's end
        {1633, nullptr},
        {1648, nullptr},                 // its text runs one unit past the block
    };
    const HMODULE executable = GetModuleHandleW(nullptr);
    for (const string_case& c : cases) {
        const auto [text, length] = hm::res::find_string(c.id);
        const std::uint16_t* const entry = hm::res::find_string_entry(executable, c.id);
        if (!c.expected) {
            EXPECT_EQ(text, nullptr) << c.id;
            EXPECT_EQ(length, 0u) << c.id;
            EXPECT_EQ(entry, nullptr) << c.id;
        } else {
            ASSERT_NE(text, nullptr) << c.id;
            EXPECT_EQ(std::wstring(text, length), c.expected) << c.id;
            ASSERT_NE(entry, nullptr) << c.id;
            EXPECT_EQ(reinterpret_cast<const void*>(entry + 1), reinterpret_cast<const void*>(text)) << c.id;
            EXPECT_EQ(*entry, length) << c.id;
        }
        EXPECT_EQ(hm::res::load_string(c.id), c.expected ? c.expected : L"") << c.id;
    }
}

// A string block alone in a module, its last byte the last one before a
// guard page: a walk or a text that reads past the block faults there.
struct guarded_block {
    const char* name;
    std::vector<std::uint16_t> units;
    bool half_unit_more;  // one byte more: a size that is no whole number of units
    unsigned entry;
    const wchar_t* expected;  // null: missing
};

constexpr WORD guarded_block_id = 201;  // ids 3200 to 3215; the executable has no such block

std::vector<char> block_bytes(const guarded_block& c) {
    std::vector<char> bytes;
    for (const std::uint16_t unit : c.units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    if (c.half_unit_more)
        bytes.push_back('\0');
    return bytes;
}

const guarded_block guarded_blocks[] = {
    {"a text that ends at the block's end", {2, 'a', 'b'}, false, 0, L"ab"},
    {"a text one unit longer than the block", {3, 'a', 'b'}, false, 0, nullptr},
    {"the first of two", {1, 'x', 2, 'y'}, false, 0, L"x"},
    {"the second of two, one unit longer than the block", {1, 'x', 2, 'y'}, false, 1, nullptr},
    {"an empty entry last", {1, 'x', 0}, false, 1, L""},
    {"an entry after the block's end", {2, 'a', 'b'}, false, 1, nullptr},
    {"an entry two after the block's end", {2, 'a', 'b'}, false, 2, nullptr},
    {"a text before half a unit", {1, 'x'}, true, 0, L"x"},
    {"a length word cut by the block's end", {1, 'x'}, true, 1, nullptr},
};

void PrintTo(const guarded_block& c, std::ostream* os) {
    *os << c.name;
}

class guarded_string_block : public ::testing::TestWithParam<guarded_block> {
protected:
    void TearDown() override { hm::lang::settings::instance().resource_module = nullptr; }
};

TEST_P(guarded_string_block, is_read_within_its_size) {
    const guarded_block& c = GetParam();
    const hm_test::guarded_resource resource(RT_STRING, guarded_block_id, block_bytes(c));
    const auto id = static_cast<std::uint16_t>((guarded_block_id - 1) * 16 + c.entry);

    const std::uint16_t* const entry = hm::res::find_string_entry(resource.module(), id);
    if (c.expected) {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(entry + 1), *entry), c.expected);
    } else {
        EXPECT_EQ(entry, nullptr);
    }
    // The same through the language module, which is searched first.
    hm::lang::settings::instance().resource_module = resource.module();
    EXPECT_EQ(hm::res::load_string(id), c.expected ? c.expected : L"");
    EXPECT_TRUE(resource.guard_intact());
}

INSTANTIATE_TEST_SUITE_P(guarded, guarded_string_block, ::testing::ValuesIn(guarded_blocks), hm_test::case_name());

TEST(find_string, the_text_lies_in_the_modules_resource_data) {
    const auto [text, length] = hm::res::find_string(1000);
    ASSERT_NE(text, nullptr);
    HMODULE holder = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   text, &holder));
    EXPECT_EQ(holder, GetModuleHandleW(nullptr));
    EXPECT_EQ(length, uninstall_text.size());
}

// Makes the stand-in language module the UI language's module while it lives.
class language_module : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(hm_test::helper_program(L"language_module.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << GetLastError();
        hm::lang::settings::instance().resource_module = module_;
    }
    void TearDown() override {
        hm::lang::settings::instance().resource_module = nullptr;
        if (module_)
            FreeLibrary(module_);
    }

    HMODULE module_ = nullptr;
};

TEST_F(language_module, is_searched_first_and_the_executable_second) {
    const string_case cases[] = {
        {1000, L"From the language module"},
        {1006, L"six, translated"},
        {1001, L""},                        // empty in the module: found there
        {1008, L"next block"},              // the module has no block 64
        {2000, nullptr},
    };
    for (const string_case& c : cases) {
        const auto [text, length] = hm::res::find_string(c.id);
        if (!c.expected) {
            EXPECT_EQ(text, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(text, nullptr) << c.id;
        EXPECT_EQ(std::wstring(text, length), c.expected) << c.id;
    }
}

TEST(load_string, id_0_is_no_text) {
    EXPECT_EQ(hm::res::load_string(0), L"");
}

struct text_or_id_case {
    const wchar_t* argument;
    std::wstring expected;
};

TEST(text_or_id, takes_texts_as_they_are_and_loads_ids) {
    const wchar_t* const text = L"a text";
    const wchar_t* const empty = L"";
    const text_or_id_case cases[] = {
        {nullptr, L""},
        {text, text},
        {empty, L""},
        {MAKEINTRESOURCEW(1000), uninstall_text},
        {MAKEINTRESOURCEW(1006), L"six"},
        {MAKEINTRESOURCEW(1007), L""},
        {MAKEINTRESOURCEW(2000), L""},
        {MAKEINTRESOURCEW(0xFFFF), L""},
    };
    for (const text_or_id_case& c : cases) {
        hm::res::text_or_id argument(c.argument);
        const wchar_t* const result = argument.c_str();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result, c.expected);
        // A text is handed back itself, never a copy.
        if (c.argument && !IS_INTRESOURCE(c.argument)) {
            EXPECT_EQ(result, c.argument);
        }
        EXPECT_EQ(std::wstring(argument.c_str()), c.expected) << "second call";
    }
}

}  // namespace
