// The uninstaller's own resources, linked into this test program as they are
// into uninstall.exe: what the dialog procedures, the start-up and the
// right-to-left patch rely on in them.
#include "resources/resource_ids.hpp"
#include "support/dialog_driver.hpp"
#include "support/dialog_template.hpp"
#include "support/wine.hpp"

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t button_class = 0x0080;
constexpr std::uint16_t static_class = 0x0082;

// Pointer and byte count of one resource inside this module; a lookup that finds nothing leaves
// both at their defaults of null and zero.
struct resource_bytes {
    const unsigned char* data = nullptr;
    DWORD size = 0;
};

// Looks the resource up in the running executable, so it needs no handle from the caller; the
// pointer aims into the loaded image and nothing is freed afterwards.
resource_bytes find(const wchar_t* name, const wchar_t* type) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, name, type);
    // On a missing resource the caller gets {nullptr, 0}, which the tests check with ASSERT before
    // reading.
    if (!found)
        return {};
    return {static_cast<const unsigned char*>(LockResource(LoadResource(self, found))), SizeofResource(self, found)};
}

// Ends on either button, with its id.
INT_PTR CALLBACK button_ends_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    // Either button's id becomes the dialog's result, so a test can tell which button a key press
    // reached.
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    // Returning TRUE only for WM_INITDIALOG lets the system put the focus on the first tab stop;
    // every other message gets default handling.
    return message == WM_INITDIALOG;
}

// One control as the template should hold it; window_class holds the predefined class ordinal, as
// in button_class and static_class.
struct expected_item {
    std::int32_t id;
    std::uint16_t window_class;
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
};

struct expected_dialog {
    WORD id;
    std::uint32_t ex_style, style;
    std::int16_t cx, cy;
    std::uint8_t charset;
    std::vector<expected_item> items;
};

TEST(dialog_templates, have_the_styles_ids_and_order_the_procedures_and_tab_order_rely_on) {
    // Items are compared by index, so the order written here is the order in the template and
    // therefore the tab order.
    const expected_dialog dialogs[] = {
        {IDD_MAIN_DIALOG, WS_EX_APPWINDOW, 0x92C808C8, 228, 81, DEFAULT_CHARSET,
         {
             // Cancel before OK: the first tab stop gets the focus, so Enter does not uninstall.
             {IDCANCEL, button_class, 0x50010000, 124, 60, 70, 14},
             {IDOK, button_class, 0x50010001, 34, 60, 70, 14},
             {IDC_STATUS_TEXT, static_class, 0x50020000, 7, 7, 214, 8},
             {IDC_KEEP_PRIVATE, button_class, 0x50010003, 7, 24, 214, 8},
             {IDC_WAIT_TEXT, static_class, 0x50020000, 7, 41, 214, 8},
         }},
        {IDD_ABOUT_BOX, 0, 0x82C800C8, 192, 141, ANSI_CHARSET,
         {
             {-1, static_class, 0x50000003, 9, 6, 20, 20},
             {IDC_ABOUT_NAME, static_class, 0x50020000, 44, 6, 139, 8},
             {IDC_ABOUT_LEGAL, static_class, 0x50020080, 44, 18, 139, 8},
             {IDOK, button_class, 0x50030001, 70, 121, 50, 14},
             {IDC_ABOUT_ADDRESS, static_class, 0x50000001, 29, 38, 134, 24},
             {IDC_ABOUT_PHONE, static_class, 0x50020001, 29, 66, 134, 8},
             {IDC_ABOUT_FAX, static_class, 0x50020001, 29, 78, 134, 8},
             {IDC_ABOUT_EMAIL, static_class, 0x50020001, 29, 90, 134, 8},
             {IDC_ABOUT_WEB, static_class, 0x50020001, 29, 102, 134, 8},
         }},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(testing::Message() << "template " << d.id);
        // Parses the template from this executable's resources, the same one the dialog procedures
        // are built from.
        const auto t = hm_test::load_dialog_template(GetModuleHandleW(nullptr), d.id);
        EXPECT_EQ(t.help_id, 0u);
        EXPECT_EQ(t.ex_style, d.ex_style);
        EXPECT_EQ(t.style, d.style) << std::hex << t.style;
        EXPECT_EQ(t.x, 0);
        EXPECT_EQ(t.y, 0);
        EXPECT_EQ(t.cx, d.cx);
        EXPECT_EQ(t.cy, d.cy);
        // An ordinal of 0 with empty text means the template names no menu and no custom window
        // class.
        EXPECT_EQ(t.menu.ordinal, 0);
        EXPECT_EQ(t.menu.text, L"");
        EXPECT_EQ(t.window_class.ordinal, 0);
        EXPECT_EQ(t.window_class.text, L"");
        EXPECT_EQ(t.typeface, L"MS Shell Dlg");
        EXPECT_EQ(t.point_size, 8);
        EXPECT_EQ(t.weight, 0);
        EXPECT_EQ(t.italic, 0);
        EXPECT_EQ(t.charset, d.charset);
        // ASSERT rather than EXPECT, so the loop below never indexes past either list.
        ASSERT_EQ(t.items.size(), d.items.size());
        for (std::size_t i = 0; i < d.items.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "item " << i + 1);
            const auto& want = d.items[i];
            const auto& got = t.items[i];
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.window_class.ordinal, want.window_class);
            EXPECT_EQ(got.style, want.style) << std::hex << got.style;
            EXPECT_EQ(got.ex_style, 0u);
            EXPECT_EQ(got.help_id, 0u);
            EXPECT_EQ(got.extra_count, 0);
            // Comparing the four numbers as vectors makes a failure print all of them at once.
            EXPECT_EQ((std::vector<int>{got.x, got.y, got.cx, got.cy}),
                      (std::vector<int>{want.x, want.y, want.cx, want.cy}));
        }
    }
}

TEST(dialog_templates, keep_the_styles_where_the_right_to_left_patch_writes) {
    for (WORD id : {IDD_MAIN_DIALOG, IDD_ABOUT_BOX}) {
        SCOPED_TRACE(testing::Message() << "template " << id);
        const auto bytes = find(MAKEINTRESOURCEW(id), RT_DIALOG);
        // Sixteen bytes reach the end of the style field at offsets 12 to 15.
        ASSERT_GE(bytes.size, 16u);
        std::uint32_t ex_style = 0, style = 0;
        // In an extended template, version and signature (2 bytes each) and the help id (4 bytes)
        // come first, so the extended style sits at offset 8 and the style at 12, where the patch
        // writes raw bytes; the parser must read the same values there.
        std::memcpy(&ex_style, bytes.data + 8, 4);
        std::memcpy(&style, bytes.data + 12, 4);
        const auto t = hm_test::read_dialog_template(bytes.data, bytes.size);
        EXPECT_EQ(ex_style, t.ex_style);
        EXPECT_EQ(style, t.style);
    }
}

TEST(dialog_templates, about_box_names_the_application_icon_and_the_makers_lines) {
    const auto t = hm_test::load_dialog_template(GetModuleHandleW(nullptr), IDD_ABOUT_BOX);
    // The item indices below rely on this count of 9.
    ASSERT_EQ(t.items.size(), 9u);
    // The icon static names its image by ordinal, not by text.
    EXPECT_EQ(t.items[0].title.ordinal, IDI_APP_ICON);
    EXPECT_EQ(t.items[3].title.text, L"OK");
    // Three lines of address; the contact lines are fixed texts nothing replaces.
    const std::wstring& address = t.items[4].title.text;
    // Two line breaks give the three address lines.
    EXPECT_EQ(std::count(address.begin(), address.end(), L'\n'), 2) << address;
    for (std::size_t i = 4; i < 9; ++i)
        EXPECT_FALSE(t.items[i].title.text.empty()) << "item " << i + 1;

    // Built as a window, the icon control shows the icon.
    HWND box = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT_BOX), nullptr,
                                  button_ends_dialog, 0);
    ASSERT_NE(box, nullptr);
    // The first child is the first template item, the icon static with id -1.
    HWND icon = GetWindow(box, GW_CHILD);
    ASSERT_NE(icon, nullptr);
    // A non-zero icon handle means the static loaded the icon its title names.
    EXPECT_NE(SendMessageW(icon, STM_GETICON, 0, 0), 0);
    DestroyWindow(box);
}

TEST(dialog_templates, enter_right_after_the_main_dialog_appears_does_not_uninstall) {
    HWND focus = nullptr, cancel = nullptr;
    // The script drives the dialog while DialogBoxParamW below runs its modal loop; the test
    // expects finish to report an empty string.
    hm_test::dialog_script script([&](DWORD thread) {
        HWND dialog = hm_test::wait_for_dialog(thread, hm_test::any_dialog());
        cancel = GetDlgItem(dialog, IDCANCEL);
        focus = hm_test::wait_for_focus(thread);
        hm_test::press_key(focus, VK_RETURN);
        hm_test::wait_until_closed(dialog);
    });
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr,
                                           button_ends_dialog, 0);
    EXPECT_EQ(script.finish(), "");
    EXPECT_EQ(focus, cancel);
    // Under Wine, Enter may go to the default OK button whatever holds the focus, so IDOK is
    // accepted there; elsewhere only IDCANCEL passes.
    if (hm_test::wine::enter_takes_the_default_button() && result == IDOK)
        return;
    EXPECT_EQ(result, IDCANCEL);
}

TEST(application_icon, has_eight_32_bit_images_with_alpha_the_largest_as_png) {
    const auto group = find(MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
    ASSERT_NE(group.data, nullptr);
#pragma pack(push, 2)
    // Matches the on-disk icon directory entry; packing to 2 keeps it at 14 bytes, where DWORD
    // alignment would make it 16 and shift every entry after the first.
    struct group_entry {
        BYTE width, height, colours, reserved;
        WORD planes, bit_count;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    static_assert(sizeof(group_entry) == 14);
    WORD header[3];
    ASSERT_GE(group.size, sizeof header);
    // The directory header is three WORDs: reserved, type and image count; memcpy avoids reading
    // through an unaligned pointer.
    std::memcpy(header, group.data, sizeof header);
    EXPECT_EQ(header[1], 1);  // icons, not cursors
    ASSERT_EQ(header[2], 8);
    // 6 header bytes plus 8 entries of 14 bytes gives 118, so the group holds nothing beyond the
    // eight entries.
    ASSERT_EQ(group.size, sizeof header + 8 * sizeof(group_entry));

    const struct {
        WORD id;
        int size_px;
    } images[] = {{1, 256}, {2, 64}, {3, 48}, {4, 40}, {5, 32}, {6, 24}, {7, 20}, {8, 16}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(testing::Message() << images[i].size_px << " pixels");
        group_entry e;
        std::memcpy(&e, group.data + sizeof header + i * sizeof e, sizeof e);
        EXPECT_EQ(e.id, images[i].id);
        // The entry stores width in one byte, so 256 is written as 0: 256 % 256 = 0, while 64 %
        // 256 stays 64.
        EXPECT_EQ(e.width, images[i].size_px % 256);
        EXPECT_EQ(e.height, images[i].size_px % 256);
        EXPECT_EQ(e.bit_count, 32);

        const auto image = find(MAKEINTRESOURCEW(e.id), RT_ICON);
        ASSERT_EQ(image.size, e.bytes);
        // The 256-pixel image is stored as PNG, not as a bitmap, so only its signature is checked
        // and the bitmap checks are skipped.
        if (images[i].size_px == 256) {
            const unsigned char png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
            ASSERT_GE(image.size, sizeof png_signature);
            EXPECT_EQ(std::memcmp(image.data, png_signature, sizeof png_signature), 0);
            continue;
        }
        BITMAPINFOHEADER bitmap;
        ASSERT_GE(image.size, sizeof bitmap);
        std::memcpy(&bitmap, image.data, sizeof bitmap);
        EXPECT_EQ(bitmap.biSize, sizeof bitmap);
        EXPECT_EQ(bitmap.biWidth, images[i].size_px);
        // The icon bitmap header counts the colour rows and the mask rows together: a 48-pixel
        // image reports a height of 96.
        EXPECT_EQ(bitmap.biHeight, 2 * images[i].size_px);  // colour and mask
        EXPECT_EQ(bitmap.biBitCount, 32);
        const std::size_t pixels = std::size_t(images[i].size_px) * images[i].size_px;
        // Four bytes per pixel: for 48 pixels, 48 × 48 = 2304 pixels need 9216 bytes after the
        // header.
        ASSERT_GE(image.size, sizeof bitmap + 4 * pixels);
        // The drawing's rounded corners are transparent and its middle opaque:
        // the alpha channel is really used.
        bool transparent = false, opaque = false;
        for (std::size_t p = 0; p < pixels; ++p) {
            // Byte 3 of each four-byte pixel is its alpha.
            const unsigned char alpha = image.data[sizeof bitmap + 4 * p + 3];
            transparent |= alpha == 0;
            opaque |= alpha == 255;
        }
        EXPECT_TRUE(transparent);
        EXPECT_TRUE(opaque);
    }

    // As the entry point loads it: the resource's own size.
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(icon, nullptr);
    DestroyIcon(icon);
}

std::wstring version_value(const std::vector<char>& block, const std::wstring& path) {
    void* value = nullptr;
    UINT length = 0;
    // Failure or a zero length both give an empty string, so a missing key compares unequal to any
    // expected text.
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    std::wstring text(static_cast<const wchar_t*>(value), length);
    // The returned length may count the terminating NUL; dropping it lets the result compare equal
    // to a plain literal.
    if (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

TEST(version_block, names_the_application_and_the_uninstaller_in_one_unicode_table) {
    const auto resource = find(MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    ASSERT_NE(resource.data, nullptr);
    // A copy: the system may write into the block it is asked about.
    const std::vector<char> block(resource.data, resource.data + resource.size);

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // One translation: a language WORD followed by a code page WORD.
    ASSERT_EQ(length, 4u);
    WORD translation[2];
    std::memcpy(translation, value, sizeof translation);
    EXPECT_EQ(translation[0], 0x0400);
    // Code page 1200 is UTF-16; in hex it is 04b0, and with the language 0400 it forms the table
    // name 040004b0 used below.
    EXPECT_EQ(translation[1], 1200);

    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    // The fixed part always begins with this signature; another value means the block is
    // malformed.
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // No pre-release, private or debug marker in the displayed name.
    EXPECT_EQ(fixed.dwFileFlags & fixed.dwFileFlagsMask, 0u);

    const std::wstring table = L"\\StringFileInfo\\040004b0\\";
    EXPECT_EQ(version_value(block, table + L"ApplicationId"), L"Brelvane7");
    EXPECT_EQ(version_value(block, table + L"ProductName"), L"Uninstall");
    EXPECT_EQ(version_value(block, table + L"ProductVersion"), L"2.04a");
    EXPECT_NE(version_value(block, table + L"LegalCopyright").find(L"Harkmoor"), std::wstring::npos);
}

TEST(manifest, asks_for_administrator_rights_and_gives_common_controls_6) {
    // Id 1 is the manifest the loader applies to an executable at start-up.
    const auto manifest = find(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest.data, nullptr);
    const std::string text(reinterpret_cast<const char*>(manifest.data), manifest.size);
    EXPECT_NE(text.find(R"(level="requireAdministrator")"), std::string::npos);
    EXPECT_NE(text.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), std::string::npos);
    EXPECT_NE(text.find(R"(processorArchitecture="*")"), std::string::npos);

    // The manifest took effect: the link control exists only in version 6.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LINK_CLASS};
    // The link class is registered only by version 6 of the common controls, so this and the class
    // lookup below succeed only if the manifest took effect.
    EXPECT_TRUE(InitCommonControlsEx(&controls));
    WNDCLASSEXW link{};
    link.cbSize = sizeof link;
    // A null instance looks the class up among classes registered for the whole process.
    EXPECT_TRUE(GetClassInfoExW(nullptr, WC_LINK, &link));
}

}  // namespace
