#include "uninstall/self_remover/genuine_record.hpp"

#include "uninstall/scoped_handle.hpp"

#include <optional>
#include <string>

namespace uninstall::self_remover {
namespace {

// A file as the file system knows it. Short names, case and the links that
// an administrator made change how a path spells it, never this.
struct file_identity {
    DWORD volume;
    DWORD index_high;
    DWORD index_low;

    bool operator==(const file_identity& other) const noexcept {
        return volume == other.volume && index_high == other.index_high && index_low == other.index_low;
    }
};

std::optional<file_identity> identity_of(const wchar_t* path) {
    // Only the attributes are read, and every sharing is allowed: the file
    // of a running program opens that way too.
    const file_handle file(CreateFileW(path, FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    if (!file)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file.handle(), &information))
        return std::nullopt;
    return file_identity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// A handle inherited from the uninstaller keeps its inheritable flag here;
// the handles this program opens itself are never inheritable.
bool inherited(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// The program that `process` runs, from the system; empty when it cannot say
// (not a process, no right to ask).
std::wstring image_of(HANDLE process) {
    // Longer than MAX_PATH is possible: a path that the record carries in
    // short form may be long in full.
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &length))
        return {};
    image.resize(length);
    return image;
}

}  // namespace

bool is_genuine(const self_removal_record& record) {
    // 0 is no handle at all; negative values are pseudo handles (this very
    // process, this thread), which no one can hand over.
    if (record.process <= 0)
        return false;
    const HANDLE process = record.process_handle();
    if (!inherited(process) || WaitForSingleObject(process, 0) != WAIT_TIMEOUT)
        return false;
    const std::wstring image = image_of(process);
    if (image.empty())
        return false;
    const std::optional<file_identity> running = identity_of(image.c_str());
    return running && running == identity_of(record.exe_path);
}

}  // namespace uninstall::self_remover
