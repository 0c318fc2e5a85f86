#include "hm/res/dialog_template_patch.hpp"

#include "hm/lang/settings.hpp"

#include <cstring>

namespace hm::res {
namespace {

// DLGTEMPLATEEX: dlgVer, signature, helpID, exStyle, style, cDlgItems, x, y, cx, cy.
constexpr SIZE_T extended_header_bytes = 26;
constexpr SIZE_T extended_signature_offset = 2;
constexpr WORD extended_signature = 0xFFFF;
constexpr SIZE_T extended_ex_style_offset = 8;
constexpr SIZE_T extended_style_offset = 12;
// DLGTEMPLATE: style, dwExtendedStyle, cdit, x, y, cx, cy.
constexpr SIZE_T plain_header_bytes = 18;
constexpr SIZE_T plain_style_offset = 0;

// Template headers are only DWORD-aligned by convention; copy, never cast.
DWORD read_dword(const BYTE* at) {
    DWORD value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void write_dword(BYTE* at, DWORD value) {
    std::memcpy(at, &value, sizeof(value));
}

bool is_extended_template(const BYTE* tmpl) {
    WORD signature;
    std::memcpy(&signature, tmpl + extended_signature_offset, sizeof(signature));
    return signature == extended_signature;
}

SIZE_T header_bytes_of(const BYTE* tmpl) {
    return is_extended_template(tmpl) ? extended_header_bytes : plain_header_bytes;
}

}  // namespace

bool dialog_template_patch::is_extended() const {
    return is_extended_template(tmpl);
}

SIZE_T dialog_template_patch::header_size() const {
    return header_bytes_of(tmpl);
}

void dialog_template_patch::open(WORD id) {
    resource = nullptr;
    tmpl = nullptr;
    restore = false;
    protect_error_ = 0;
    const HMODULE module = hm::lang::resource_module();
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!found)
        return;
    resource = LoadResource(module, found);
    if (!resource)
        return;
    BYTE* const bytes = static_cast<BYTE*>(LockResource(resource));
    if (!bytes)
        return;
    // A resource shorter than the header it needs would be patched past its
    // end, in whatever follows it in the module: it counts as not found.
    const DWORD size = SizeofResource(module, found);
    if (size < extended_signature_offset + sizeof(WORD) || size < header_bytes_of(bytes))
        return;
    tmpl = bytes;
    // Resource data usually lies in read-only pages (a module loaded as a
    // data file cannot be made writable at all).
    if (!VirtualProtect(tmpl, header_size(), PAGE_READWRITE, &old_protect))
        protect_error_ = GetLastError();
}

void dialog_template_patch::set_rtl_layout() {
    if (!is_extended() || protect_error_ != 0)
        return;
    BYTE* const ex_style = tmpl + extended_ex_style_offset;
    if (!ex_style_saved) {
        saved_ex_style = read_dword(ex_style);
        ex_style_saved = true;
    }
    write_dword(ex_style, read_dword(ex_style) | WS_EX_LAYOUTRTL);
}

void dialog_template_patch::close() {
    if (!tmpl || protect_error_ != 0)
        return;
    if (restore) {
        if (style_saved)
            write_dword(tmpl + (is_extended() ? extended_style_offset : plain_style_offset), saved_style);
        if (ex_style_saved)
            write_dword(tmpl + extended_ex_style_offset, saved_ex_style);
    }
    DWORD scratch;
    VirtualProtect(tmpl, header_size(), old_protect, &scratch);
}

}  // namespace hm::res
