#include "uninstall/delete_file_name.hpp"

#include "uninstall/scoped_handle.hpp"

#include <windows.h>

namespace uninstall {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows 10 1809 and later mark a read-only file for deletion without a
// change to its attributes. The headers of the Windows 7 target declare
// neither the class nor its flags; older systems, other file systems and
// Wine refuse them, and the attributes are lifted instead.
constexpr auto file_disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD disposition_delete = 0x1;
constexpr DWORD disposition_ignore_read_only = 0x10;

struct disposition_info_ex {
    DWORD flags;
};

bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool mark_ignoring_read_only(HANDLE file) {
    disposition_info_ex disposition{disposition_delete | disposition_ignore_read_only};
    return SetFileInformationByHandle(file, file_disposition_info_ex, &disposition, sizeof disposition) != FALSE;
}

bool mark_for_deletion(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Times of 0 leave the file's times as they are; attributes of 0 would leave
// its attributes too, so none at all is said as "normal".
bool set_attributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

bool delete_file_name(const std::wstring& path) {
    // The common case, and the fast one: every file but a read-only one.
    if (DeleteFileW(path.c_str()))
        return true;
    if (is_missing(GetLastError()))
        return false;

    // By name, the attributes read, cleared and put back could belong to
    // whatever the name leads to by then: a standard user may put a hard
    // link to a file of theirs, or of the system, where a logged file was
    // missing. Through one handle they are the attributes of the file whose
    // name goes, and only that name goes.
    const file_handle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, share_all,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.handle(), &info))
        return false;
    if (mark_ignoring_read_only(file.handle()))
        return true;

    const DWORD former_attributes = info.dwFileAttributes;
    const bool read_only = (former_attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (read_only && !set_attributes(file.handle(), former_attributes & ~FILE_ATTRIBUTE_READONLY))
        return false;
    const bool marked = mark_for_deletion(file.handle());
    // Another name keeps the file alive once this one is gone.
    if (read_only && (!marked || info.nNumberOfLinks > 1))
        set_attributes(file.handle(), former_attributes);
    return marked;
}

}  // namespace uninstall
