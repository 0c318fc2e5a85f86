#include "hm/version_info.hpp"

#include "hm/lang/settings.hpp"
#include "hm/product.hpp"
#include "hm/programs/version_blocks.hpp"
#include "support/case_name.hpp"
#include "support/guarded_pages.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/record.hpp"
#include "support/temp_dir.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using hm::lang::english;
using hm::lang::french;
constexpr hm::lang::language_index german = 2;
constexpr hm::lang::language_index spanish = 3;

// The blocks of programs/version_reader.rc, read from that program loaded as
// a data file; they stay valid while it is loaded, which is the whole run.
HMODULE block_module() {
    static const HMODULE module = LoadLibraryExW(hm_test::helper_program(L"version_reader.exe").wstring().c_str(),
                                                 nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

hm::version_info compiled_block(int id) {
    const HMODULE module = block_module();
    const HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(id), RT_VERSION) : nullptr;
    const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    if (!loaded) {
        ADD_FAILURE() << "version block " << id << " not found";
        return hm::version_info({}, nullptr, 0);
    }
    return hm::version_info({}, LockResource(loaded), SizeofResource(module, found));
}

// Hand-made blocks, laid out as the resource compiler does (header, key,
// padding to 32 bits, value, padding, children), for what a resource script
// cannot express: a missing or damaged fixed part, values without their
// terminating NUL.
struct node {
    std::wstring key;
    WORD type;  // 1: text, 0: binary
    std::string value;
    WORD value_length;  // characters for text, bytes for binary
    std::vector<node> children;
};

void align(std::string& bytes) {
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
}

template <typename Bytes>
void put_word(Bytes& bytes, std::size_t at, WORD w) {
    bytes[at] = static_cast<char>(w & 0xFF);
    bytes[at + 1] = static_cast<char>(w >> 8);
}

std::string utf16(const std::wstring& text) {
    std::string bytes;
    for (const wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Blocks of 16-bit Windows had no type word and narrow keys; the reader
// takes only the 32-bit layout.
enum class key_form { wide, narrow };

std::string narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

std::string layout(const node& n, key_form form = key_form::wide) {
    std::string bytes(form == key_form::wide ? 6 : 4, '\0');
    bytes += form == key_form::wide ? utf16(n.key + L'\0') : narrow(n.key + L'\0');
    align(bytes);
    bytes += n.value;
    for (const node& child : n.children) {
        align(bytes);
        bytes += layout(child, form);
    }
    put_word(bytes, 0, static_cast<WORD>(bytes.size()));
    put_word(bytes, 2, n.value_length);
    if (form == key_form::wide)
        put_word(bytes, 4, n.type);
    return bytes;
}

std::vector<char> block_bytes(const node& root, key_form form = key_form::wide) {
    const std::string bytes = layout(root, form);
    return std::vector<char>(bytes.begin(), bytes.end());
}

node text_value(const std::wstring& key, const std::wstring& stored) {
    return {key, 1, utf16(stored), static_cast<WORD>(stored.size()), {}};
}

// A block with one UTF-16 translation, its string values stored as given
// (a terminating NUL only where the text holds one) and a fixed part of
// `fixed_bytes` bytes (0: none).
node hand_made_root(const VS_FIXEDFILEINFO& fixed, std::size_t fixed_bytes, const std::vector<node>& strings) {
    const std::string fixed_value(reinterpret_cast<const char*>(&fixed), fixed_bytes);
    const WORD translation[] = {0x0400, 1200};
    return {L"VS_VERSION_INFO", 0, fixed_value, static_cast<WORD>(fixed_bytes),
            {{L"StringFileInfo", 1, "", 0, {{L"040004b0", 1, "", 0, strings}}},
             {L"VarFileInfo", 1, "", 0,
              {{L"Translation", 0, std::string(reinterpret_cast<const char*>(translation), sizeof translation),
                sizeof translation, {}}}}}};
}

std::vector<char> hand_made_block(const VS_FIXEDFILEINFO& fixed, std::size_t fixed_bytes,
                                  const std::vector<node>& strings) {
    return block_bytes(hand_made_root(fixed, fixed_bytes, strings));
}

VS_FIXEDFILEINFO fixed_part(DWORD signature, DWORD flags, DWORD mask) {
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = signature;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileFlags = flags;
    fixed.dwFileFlagsMask = mask;
    return fixed;
}

const std::vector<node> hand_made_strings = {text_value(L"ProductName", std::wstring(L"Hand made") + L'\0'),
                                             text_value(L"ProductVersion", std::wstring(L"1.0") + L'\0')};

// Every language but French spells pre-release builds "beta", and the display
// name goes through the current language's settings.
class version_info : public ::testing::Test {
protected:
    void SetUp() override { hm::current_product = 0x0307; }
    void TearDown() override {
        hm::current_product = 0;
        hm::lang::set_language(french);
    }
};

TEST_F(version_info, only_a_whole_fixed_part_with_its_signature_gives_flags) {
    constexpr DWORD private_debug = VS_FF_PRIVATEBUILD | VS_FF_DEBUG;
    const struct {
        const char* name;
        VS_FIXEDFILEINFO fixed;
        std::size_t fixed_bytes;
        std::uint32_t flags;
        const wchar_t* display_name;
    } cases[] = {
        {"whole", fixed_part(VS_FFI_SIGNATURE, private_debug, VS_FFI_FILEFLAGSMASK), sizeof(VS_FIXEDFILEINFO),
         private_debug, L"Hand made 1.0 \u2013 Private \u2013 Debug"},
        // Wine answers the query for the fixed part with success and length 0 here.
        {"none", fixed_part(VS_FFI_SIGNATURE, private_debug, VS_FFI_FILEFLAGSMASK), 0, 0, L"Hand made 1.0"},
        {"without its signature", fixed_part(0, private_debug, VS_FFI_FILEFLAGSMASK), sizeof(VS_FIXEDFILEINFO), 0,
         L"Hand made 1.0"},
        {"cut short after the flags", fixed_part(VS_FFI_SIGNATURE, private_debug, VS_FFI_FILEFLAGSMASK), 48, 0,
         L"Hand made 1.0"},
    };
    hm::lang::set_language(english);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm::version_info info(hand_made_block(c.fixed, c.fixed_bytes, hand_made_strings), nullptr, 0);
        EXPECT_EQ(info.file_flags(), c.flags);
        // The string values do not depend on the fixed part.
        EXPECT_EQ(info.product_name(), L"Hand made");
        EXPECT_EQ(info.display_name(), c.display_name);
    }
}

TEST_F(version_info, a_stored_terminator_is_dropped_once) {
    const struct {
        const char* name;
        std::wstring stored;
        std::wstring value;
    } cases[] = {
        {"with its NUL", std::wstring(L"Text") + L'\0', L"Text"},
        {"without a NUL", L"Text", L"Text"},
        {"empty", L"", L""},
        {"a NUL alone", std::wstring(1, L'\0'), L""},
        {"two NULs", std::wstring(L"T") + L'\0' + L'\0', std::wstring(L"T") + L'\0'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const hm::version_info info(
            hand_made_block(fixed_part(VS_FFI_SIGNATURE, 0, 0), sizeof(VS_FIXEDFILEINFO),
                            {text_value(L"Comments", c.stored), text_value(L"ProductName", L"After")}),
            nullptr, 0);
        EXPECT_EQ(info.value(L"Comments"), c.value);
        EXPECT_EQ(info.product_name(), L"After");
    }
}

TEST_F(version_info, values_come_from_the_first_utf16_translation) {
    const hm::version_info own = compiled_block(VERSION_BLOCK_OWN);
    EXPECT_EQ(own.product_name(), L"Brelvane 7");
    EXPECT_EQ(own.product_version(), L"7.07");
    EXPECT_EQ(own.legal_notice(), L"\u00a9 2026 Harkmoor");
    EXPECT_EQ(own.value(L"ApplicationId"), L"Brelvane7");
    EXPECT_EQ(own.value(L"Comments"), L"");
    EXPECT_EQ(own.value(L"ProductNam"), L"");

    EXPECT_EQ(compiled_block(VERSION_BLOCK_TRANSLATIONS).product_name(), L"from 040004b0");

    const hm::version_info ansi_only = compiled_block(VERSION_BLOCK_ANSI_ONLY);
    EXPECT_EQ(ansi_only.product_name(), L"");
    EXPECT_EQ(ansi_only.product_version(), L"");
}

TEST_F(version_info, an_empty_reader_answers_nothing) {
    const hm::version_info empty({}, nullptr, 0);
    EXPECT_EQ(empty.product_name(), L"");
    EXPECT_EQ(empty.file_flags(), 0u);
    EXPECT_EQ(empty.display_name(), L"");
    // This test program has no version resource of its own.
    EXPECT_EQ(hm::version_info::of_module().display_name(), L"");
    EXPECT_EQ(hm::version_info::of_module().value(L"ApplicationId"), L"");
}

TEST_F(version_info, display_name_per_language) {
    const struct {
        int block;
        hm::lang::language_index language;
        const wchar_t* display_name;
    } cases[] = {
        {VERSION_BLOCK_PLAIN, english, L"Uninstall 2.04a"},
        {VERSION_BLOCK_PLAIN, french, L"Uninstall 2.04a"},
        {VERSION_BLOCK_NO_VERSION, english, L"Uninstall"},
        {VERSION_BLOCK_BETA, french, L"Uninstall b\u00eata 2.0 b\u00eata"},
        {VERSION_BLOCK_BETA, english, L"Uninstall b\u00eata 2.0 beta"},
        {VERSION_BLOCK_BETA, german, L"Uninstall b\u00eata 2.0 beta"},
        {VERSION_BLOCK_PRIVATE_DEBUG, french, L"Uninstall 2.04a \u2013 Private \u2013 Debug"},
        {VERSION_BLOCK_MASKED, english, L"Uninstall b\u00eata 2.04a \u2013 Private"},
        {VERSION_BLOCK_ANSI_ONLY, english, L""},
        // Only two other product families have names of their own per language.
        {VERSION_BLOCK_DERNWICK_ISTRANE, german, L"Dernwick 5 5.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << ", language " << c.language);
        hm::lang::set_language(c.language);
        EXPECT_EQ(compiled_block(c.block).display_name(), c.display_name);
    }
}

TEST_F(version_info, a_reader_moves_with_its_own_copy_of_the_block) {
    hm::version_info original(
        hand_made_block(fixed_part(VS_FFI_SIGNATURE, VS_FF_DEBUG, VS_FFI_FILEFLAGSMASK), sizeof(VS_FIXEDFILEINFO),
                        hand_made_strings),
        nullptr, 0);
    hm::version_info moved(std::move(original));
    EXPECT_EQ(moved.product_name(), L"Hand made");
    EXPECT_EQ(moved.file_flags(), static_cast<std::uint32_t>(VS_FF_DEBUG));
    EXPECT_EQ(original.product_name(), L"");
    EXPECT_EQ(original.file_flags(), 0u);

    hm::version_info assigned({}, nullptr, 0);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.product_name(), L"Hand made");
    EXPECT_EQ(moved.display_name(), L"");
}

// Damaged blocks, each ending where a guard page begins: a reader that
// follows a length the block states past the block's own end faults there.
struct damaged_block {
    const char* name;
    std::vector<char> bytes;
    const wchar_t* product_name;
    const wchar_t* product_version;
    std::uint32_t flags;
};

// Where the node with this key begins: its key follows the three header words.
std::size_t node_offset(const std::vector<char>& bytes, const std::wstring& key) {
    const std::string wanted = utf16(key + L'\0');
    const auto found = std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end());
    if (found == bytes.end())
        throw std::logic_error("no node " + hm_test::utf8(key));
    return static_cast<std::size_t>(found - bytes.begin()) - 3 * sizeof(WORD);
}

std::vector<damaged_block> damaged_blocks() {
    const auto whole = [] {
        return hand_made_root(fixed_part(VS_FFI_SIGNATURE, VS_FF_DEBUG, VS_FFI_FILEFLAGSMASK),
                              sizeof(VS_FIXEDFILEINFO), hand_made_strings);
    };

    node long_name = whole();
    long_name.children.at(0).children.at(0).children.at(0).value_length = 0x4000;

    node long_translations = whole();
    long_translations.children.at(1).children.at(0).value_length = 0x8000;

    std::vector<char> cut = block_bytes(whole());
    cut.resize(100);

    // The table claims more than its parent and the block hold: a search
    // for a value that it lacks walks on past the block's end.
    std::vector<char> long_table = block_bytes(whole());
    put_word(long_table, node_offset(long_table, L"040004b0"), 0xF000);

    // A value that states one byte more than it has runs one byte past its
    // table: into the next part, or, with the strings last, past the block
    // itself. (A node above the values would be refused for the child that
    // its extra byte leaves room for.)
    const auto last_value_one_byte_longer = [&](const node& root) {
        std::vector<char> bytes = block_bytes(root);
        const std::size_t at = node_offset(bytes, L"ProductVersion");
        const auto length = static_cast<WORD>(static_cast<BYTE>(bytes[at]) | static_cast<BYTE>(bytes[at + 1]) << 8);
        put_word(bytes, at, static_cast<WORD>(length + 1));
        return bytes;
    };
    node strings_last = whole();
    std::swap(strings_last.children.at(0), strings_last.children.at(1));

    // Narrow keys and values, as 16-bit Windows wrote them: VerQueryValueW
    // widens such a value into the space after the block.
    const node sixteen_bit = hand_made_root(fixed_part(VS_FFI_SIGNATURE, VS_FF_DEBUG, VS_FFI_FILEFLAGSMASK),
                                            sizeof(VS_FIXEDFILEINFO),
                                            {{L"ProductName", 1, std::string("Sixteen", 8), 8, {}}});

    return {
        {"whole", block_bytes(whole()), L"Hand made", L"1.0", VS_FF_DEBUG},
        {"whole, the strings last", block_bytes(strings_last), L"Hand made", L"1.0", VS_FF_DEBUG},
        {"a value claiming 0x4000 characters", block_bytes(long_name), L"", L"1.0", VS_FF_DEBUG},
        {"a translation list claiming 0x8000 bytes", block_bytes(long_translations), L"", L"", VS_FF_DEBUG},
        {"cut to 100 bytes", cut, L"", L"", 0},
        {"a fixed part announced past the end",
         block_bytes({L"VS_VERSION_INFO", 0, "", sizeof(VS_FIXEDFILEINFO), {}}), L"", L"", 0},
        {"a string table longer than the block", long_table, L"", L"", 0},
        {"the last value one byte past its table", last_value_one_byte_longer(whole()), L"", L"", 0},
        {"the last value one byte past the block", last_value_one_byte_longer(strings_last), L"", L"", 0},
        {"the 16-bit layout", block_bytes(sixteen_bit, key_form::narrow), L"", L"", 0},
    };
}

void PrintTo(const damaged_block& c, std::ostream* os) {
    *os << c.name;
}

class damaged_version_block : public ::testing::TestWithParam<damaged_block> {};

TEST_P(damaged_version_block, is_read_within_its_size) {
    const damaged_block& c = GetParam();
    hm_test::guarded_pages pages;
    const BYTE* const block = pages.place_at_end(c.bytes);
    const hm::version_info info({}, block, static_cast<std::uint32_t>(c.bytes.size()));
    EXPECT_EQ(info.product_name(), c.product_name);
    EXPECT_EQ(info.product_version(), c.product_version);
    // Missing from the table, so the search walks every value in it.
    EXPECT_EQ(info.value(L"Comments"), L"");
    EXPECT_EQ(info.file_flags(), c.flags);
    EXPECT_TRUE(pages.guard_intact());
}

INSTANTIATE_TEST_SUITE_P(guarded, damaged_version_block, ::testing::ValuesIn(damaged_blocks()),
                         hm_test::case_name());

// The product families with names of their own decide once per process, so
// each case runs in a process of its own (programs/version_reader.cpp).
struct family_case {
    const char* name;
    hm::product_code product;
    hm::lang::language_index language;
    std::vector<int> blocks;  // read in this order; 0: the program's own through of_module
    std::vector<const wchar_t*> display_names;
};

const family_case family_cases[] = {
    {"special build, German", 0x0205, german, {VERSION_BLOCK_DERNWICK_ISTRANE}, {L"Istrane 5 5.01"}},
    {"special build, English", 0x0205, english, {VERSION_BLOCK_DERNWICK_ISTRANE}, {L"Elsmoor 5 5.01"}},
    {"special build, French", 0x0205, french, {VERSION_BLOCK_DERNWICK_ISTRANE}, {L"Dernwick 5 5.01"}},
    {"ordinary build, German", 0x0206, german, {VERSION_BLOCK_DERNWICK}, {L"Elsmoor 5 5.01"}},
    {"special build in lower case, German", 0x0205, german, {VERSION_BLOCK_DERNWICK_LOWERCASE}, {L"Elsmoor 5 5.01"}},
    {"the last of two, English", 0x0205, english, {VERSION_BLOCK_DERNWICK_TWICE}, {L"Dernwick Elsmoor 5 5.01"}},
    {"other family, German", 0x0103, german, {VERSION_BLOCK_CALVORIS_JORVANE}, {L"Jorvane 3 3.02"}},
    {"other family, English", 0x0103, english, {VERSION_BLOCK_CALVORIS_JORVANE}, {L"Calvoris 3 3.02"}},
    {"other family, Spanish", 0x0103, spanish, {VERSION_BLOCK_CALVORIS_JORVANE}, {L"Calvoris 3 3.02"}},
    {"other family, French", 0x0103, french, {VERSION_BLOCK_CALVORIS_JORVANE}, {L"Calvoris 3 3.02"}},
    {"the first reader decides for a special build", 0x0205, german,
     {VERSION_BLOCK_DERNWICK_ISTRANE, VERSION_BLOCK_DERNWICK}, {L"Istrane 5 5.01", L"Istrane 5 5.01"}},
    {"the first reader decides for an ordinary build", 0x0205, german,
     {VERSION_BLOCK_DERNWICK, VERSION_BLOCK_DERNWICK_ISTRANE}, {L"Elsmoor 5 5.01", L"Elsmoor 5 5.01"}},
    {"this product keeps every name", 0x0307, german, {VERSION_BLOCK_DERNWICK_TWICE}, {L"Dernwick Dernwick 5 5.01"}},
    {"the program's own block", 0x0307, english, {0}, {L"Brelvane 7 7.07"}},
};

TEST(version_info_family, display_name_per_product_family_and_language) {
    const hm_test::temp_dir dir;
    for (const family_case& c : family_cases) {
        SCOPED_TRACE(c.name);
        const auto record_path = dir / "record.txt";
        wchar_t product[16];
        std::swprintf(product, 16, L"%x", static_cast<unsigned>(c.product));
        std::wstring arguments =
            L"\"" + record_path.wstring() + L"\" " + product + L" " + std::to_wstring(c.language);
        for (const int block : c.blocks)
            arguments += L" " + std::to_wstring(block);
        ASSERT_EQ(hm_test::run_program(hm_test::helper_program(L"version_reader.exe"), arguments), 0u);
        const auto record = hm_test::read_record(record_path);
        ASSERT_EQ(record.size(), c.display_names.size());
        for (std::size_t i = 0; i < c.display_names.size(); ++i)
            EXPECT_EQ(record.at("display_name." + std::to_string(i)), hm_test::utf8(c.display_names[i])) << i;
    }
}

}  // namespace
