/*
 * Classifies a path by its leading characters: drive root, UNC name, or one of the two accepted
 * "\\?\" forms.
 */
#include "hm/fs/fully_qualified.hpp"

#include <cwchar>

namespace hm::fs {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool is_drive_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

bool starts_with_drive_root(const wchar_t* p) { return is_drive_letter(p[0]) && p[1] == L':' && is_separator(p[2]); }

}  // namespace

bool is_fully_qualified(const std::wstring& path) {
    const wchar_t* p = path.c_str();  // NUL-terminated, so looking ahead stops at the end
    if (starts_with_drive_root(p))
        return true;
    // Beyond a drive root, only exactly two separators followed by a further character can
    // qualify.
    if (!is_separator(p[0]) || !is_separator(p[1]) || p[2] == L'\0' || is_separator(p[2]))
        return false;
    // A lone "." or "?" as the first element marks the device namespace; "\\.srv" stays a UNC
    // name.
    const bool device_form = (p[2] == L'.' || p[2] == L'?') && (p[3] == L'\0' || is_separator(p[3]));
    if (!device_form)
        return true;
    // Refuses "\\.\" and the "?" form written with '/'.
    if (std::wcsncmp(p, L"\\\\?\\", 4) != 0)
        return false;
    p += 4;
    // No normalisation behind "\\?\": '/' is part of a name there.
    if (is_drive_letter(p[0]) && p[1] == L':' && p[2] == L'\\')
        return true;
    // The "UNC\" prefix matches in any case, and a server name must follow it.
    return _wcsnicmp(p, L"UNC\\", 4) == 0 && p[4] != L'\0' && p[4] != L'\\';
}

}  // namespace hm::fs
