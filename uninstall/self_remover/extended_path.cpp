/*
 * Both functions work on the path's text alone and never ask the file system.
 */
#include "uninstall/self_remover/extended_path.hpp"

namespace uninstall::self_remover {
namespace {

bool starts_with(const std::wstring& text, const wchar_t* prefix) {
    return text.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

}  // namespace

std::wstring extended_path(const std::wstring& full_path) {
    if (starts_with(full_path, L"\\\\?\\") || starts_with(full_path, L"\\\\.\\"))
        return full_path;
    // "\\server\share" becomes "\\?\UNC\server\share": the two leading separators give way to the
    // UNC prefix.
    if (starts_with(full_path, L"\\\\"))
        return L"\\\\?\\UNC\\" + full_path.substr(2);
    return L"\\\\?\\" + full_path;
}

std::wstring parent_folder(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos || separator + 1 == path.size())
        return path;
    // For "C:\x" the separator sits at 2, right after the colon, so the answer is "C:\"; "C:\"
    // itself came back unchanged above, since its separator is last.
    if (separator > 0 && path[separator - 1] == L':')
        return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

}  // namespace uninstall::self_remover
