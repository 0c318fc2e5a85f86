#include "hm/lang/settings.hpp"
#include "hm/res/dialog_template_patch.hpp"

#include "support/case_name.hpp"
#include "support/guarded_resource.hpp"
#include "support/helper_program.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The templates of dialog_template_patch_test.rc.
constexpr WORD extended_id = 200;
constexpr WORD plain_id = 201;
constexpr WORD unpatched_id = 202;
constexpr WORD missing_id = 299;
constexpr DWORD template_ex_style = WS_EX_APPWINDOW;
constexpr std::size_t ex_style_offset = 8;

const BYTE* template_bytes(HMODULE module, WORD id) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    return found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
}

DWORD protection_of(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    EXPECT_EQ(VirtualQuery(address, &info, sizeof(info)), sizeof(info));
    return info.Protect;
}

// A copy-on-write page of an image, made read-write, is reported as
// PAGE_WRITECOPY until it is written (Windows and Wine alike).
bool is_writable(DWORD protection) {
    return protection == PAGE_READWRITE || protection == PAGE_WRITECOPY;
}

DWORD ex_style_in(const BYTE* tmpl) {
    DWORD value;
    std::memcpy(&value, tmpl + ex_style_offset, sizeof(value));
    return value;
}

INT_PTR CALLBACK ignoring_dialog_proc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The extended style of a dialog created (hidden, modeless) from a template.
DWORD created_ex_style(WORD id) {
    const HWND dialog =
        CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), nullptr, ignoring_dialog_proc, 0);
    EXPECT_NE(dialog, nullptr) << GetLastError();
    if (!dialog)
        return 0;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    DestroyWindow(dialog);
    return style;
}

TEST(dialog_template_patch, a_dialog_from_a_patched_extended_template_is_mirrored) {
    const BYTE* const tmpl = template_bytes(GetModuleHandleW(nullptr), extended_id);
    ASSERT_NE(tmpl, nullptr);
    ASSERT_EQ(ex_style_in(tmpl), template_ex_style);
    // mingw's linker leaves resource data copy-on-write, others read-only:
    // start from read-only so that the restored protection tells.
    DWORD linked_protection;
    ASSERT_TRUE(VirtualProtect(const_cast<BYTE*>(tmpl), 26, PAGE_READONLY, &linked_protection));
    const DWORD protection = protection_of(tmpl);
    ASSERT_EQ(protection, static_cast<DWORD>(PAGE_READONLY));

    hm::res::dialog_template_patch patch;
    patch.open(extended_id);
    ASSERT_TRUE(patch.found());
    EXPECT_EQ(patch.protect_error(), 0u);
    EXPECT_TRUE(is_writable(protection_of(tmpl)));
    patch.set_rtl_layout();
    patch.set_rtl_layout();
    patch.close();

    EXPECT_EQ(ex_style_in(tmpl), template_ex_style | WS_EX_LAYOUTRTL);
    EXPECT_EQ(protection_of(tmpl), protection);
    EXPECT_TRUE(created_ex_style(extended_id) & WS_EX_LAYOUTRTL);
    EXPECT_FALSE(created_ex_style(unpatched_id) & WS_EX_LAYOUTRTL);
}

TEST(dialog_template_patch, a_plain_template_is_opened_and_closed_but_not_changed) {
    const BYTE* const tmpl = template_bytes(GetModuleHandleW(nullptr), plain_id);
    ASSERT_NE(tmpl, nullptr);
    const std::vector<BYTE> before(tmpl, tmpl + 18);
    const DWORD protection = protection_of(tmpl);

    hm::res::dialog_template_patch patch;
    patch.open(plain_id);
    ASSERT_TRUE(patch.found());
    EXPECT_TRUE(is_writable(protection_of(tmpl)));
    patch.set_rtl_layout();
    patch.close();

    EXPECT_EQ(std::vector<BYTE>(tmpl, tmpl + 18), before);
    EXPECT_EQ(protection_of(tmpl), protection);
    EXPECT_FALSE(created_ex_style(plain_id) & WS_EX_LAYOUTRTL);
}

TEST(dialog_template_patch, a_missing_template_is_not_found) {
    hm::res::dialog_template_patch patch;
    patch.open(missing_id);
    EXPECT_FALSE(patch.found());
    patch.close();
}

TEST(dialog_template_patch, a_header_that_cannot_be_made_writable_is_left_alone) {
    // A module loaded as a data file is a read-only view of the file: no
    // protection change makes it writable, and a write would fault.
    const HMODULE module = LoadLibraryExW(hm_test::helper_program(L"language_module.exe").c_str(), nullptr,
                                          LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << GetLastError();
    hm::lang::settings::instance().resource_module = module;
    const BYTE* const tmpl = template_bytes(module, extended_id);
    ASSERT_NE(tmpl, nullptr);

    hm::res::dialog_template_patch patch;
    patch.open(extended_id);
    ASSERT_TRUE(patch.found());
    EXPECT_NE(patch.protect_error(), 0u);
    patch.set_rtl_layout();
    patch.close();

    EXPECT_EQ(ex_style_in(tmpl), template_ex_style);
    EXPECT_EQ(protection_of(tmpl), static_cast<DWORD>(PAGE_READONLY));
    hm::lang::settings::instance().resource_module = nullptr;
    FreeLibrary(module);
}

// Templates shorter than the header they need, each ending where a guard
// page begins. Reading past the end faults there; making a header that runs
// past the end writable lifts the guard, so a patch that would write into
// whatever follows leaves the guard page changed.
struct short_template {
    const char* name;
    std::vector<char> bytes;
    bool found;
    bool mirrored;
};

constexpr WORD short_template_id = 210;

template <typename T>
void put(std::vector<char>& bytes, std::size_t at, const T& value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

constexpr DWORD template_style = 0x80880000;
constexpr std::size_t extended_header_bytes = 26;
constexpr std::size_t plain_header_bytes = 18;

// The first `size` bytes of an extended header with WS_EX_APPWINDOW: dlgVer
// 1 at 0, the signature 0xFFFF at 2, exStyle at 8, style at 12.
std::vector<char> extended_header(std::size_t size) {
    std::vector<char> header(extended_header_bytes, '\0');
    put(header, 0, WORD{1});
    put(header, 2, WORD{0xFFFF});
    put(header, ex_style_offset, template_ex_style);
    put(header, 12, template_style);
    header.resize(size);
    return header;
}

// The first `size` bytes of a plain header.
std::vector<char> plain_header(std::size_t size) {
    std::vector<char> header(plain_header_bytes, '\0');
    put(header, 0, template_style);
    header.resize(size);
    return header;
}

const short_template short_templates[] = {
    {"empty", {}, false, false},
    {"cut in the signature", extended_header(2), false, false},
    {"an extended signature alone", extended_header(4), false, false},
    {"an extended header one byte short", extended_header(extended_header_bytes - 1), false, false},
    {"a plain header one byte short", plain_header(plain_header_bytes - 1), false, false},
    {"a whole extended header", extended_header(extended_header_bytes), true, true},
    {"a whole plain header", plain_header(plain_header_bytes), true, false},
};

void PrintTo(const short_template& c, std::ostream* os) {
    *os << c.name;
}

class guarded_dialog_template : public ::testing::TestWithParam<short_template> {
protected:
    void TearDown() override { hm::lang::settings::instance().resource_module = nullptr; }
};

TEST_P(guarded_dialog_template, is_found_only_with_its_whole_header) {
    const short_template& c = GetParam();
    const hm_test::guarded_resource resource(RT_DIALOG, short_template_id, c.bytes);
    hm::lang::settings::instance().resource_module = resource.module();

    hm::res::dialog_template_patch patch;
    patch.open(short_template_id);
    EXPECT_EQ(patch.found(), c.found);
    if (patch.found())
        patch.set_rtl_layout();
    patch.close();

    EXPECT_TRUE(resource.guard_intact());
    std::vector<char> expected = c.bytes;
    if (c.mirrored)
        put(expected, ex_style_offset, static_cast<DWORD>(template_ex_style | WS_EX_LAYOUTRTL));
    EXPECT_EQ(std::vector<char>(resource.bytes(), resource.bytes() + c.bytes.size()), expected);
    if (!c.bytes.empty()) {
        EXPECT_EQ(protection_of(resource.bytes()), static_cast<DWORD>(PAGE_READONLY));
    }
}

INSTANTIATE_TEST_SUITE_P(short_or_whole, guarded_dialog_template, ::testing::ValuesIn(short_templates),
                         hm_test::case_name());

}  // namespace
