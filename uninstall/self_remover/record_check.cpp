#include "uninstall/self_remover/record_check.hpp"

#include "uninstall/self_remover/extended_path.hpp"

#include <array>
#include <cstring>
#include <utility>

namespace uninstall::self_remover {
namespace {

// FILE_ID_INFO and its class, which the headers declare only for Windows 8
// and later; older systems refuse the class.
struct file_id_info {
    ULONGLONG VolumeSerialNumber;
    BYTE FileId[16];
};
static_assert(sizeof(file_id_info) == 24);
constexpr auto file_id_info_class = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

bool file_index_only = false;

// A file as the file system knows it. Short names, case and the links that
// an administrator made change how a path spells it, never this.
struct file_identity {
    ULONGLONG volume;
    std::array<BYTE, 16> id;
    // The 128-bit id, or the 64-bit index in the first eight bytes; ReFS
    // does not promise that the index alone is unique.
    bool full_id;

    bool operator==(const file_identity& other) const noexcept {
        return volume == other.volume && id == other.id && full_id == other.full_id;
    }
};

std::optional<file_identity> identity_of(HANDLE file) {
    file_identity identity{};
    file_id_info full{};
    if (!file_index_only && GetFileInformationByHandleEx(file, file_id_info_class, &full, sizeof full)) {
        identity.volume = full.VolumeSerialNumber;
        std::memcpy(identity.id.data(), full.FileId, sizeof full.FileId);
        identity.full_id = true;
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(file, &information))
        return std::nullopt;
    identity.volume = information.dwVolumeSerialNumber;
    std::memcpy(identity.id.data(), &information.nFileIndexLow, sizeof information.nFileIndexLow);
    std::memcpy(identity.id.data() + 4, &information.nFileIndexHigh, sizeof information.nFileIndexHigh);
    return identity;
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file to be deleted, opened by the record's path. The attributes may
// have to lose the read-only flag before the deletion; the file of a
// running program opens this way too. A link in the last element is opened
// itself, never the file that it leads to.
file_handle open_for_deletion(const wchar_t* path) {
    return file_handle(CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, share_all, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Only for comparing: the attributes are all that is read.
file_handle open_to_compare(const std::wstring& full_path) {
    return file_handle(CreateFileW(extended_path(full_path).c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
}

// A handle inherited from the uninstaller keeps its inheritable flag here;
// the handles this program opens itself are never inheritable.
bool inherited(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// Asked before anything waits on the handle: a wait on an inherited event,
// mutex or semaphore would take its signal from whoever shares it.
bool is_process(HANDLE handle) {
    return GetProcessId(handle) != 0;
}

bool running(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// The program that `process` runs, from the system; empty when it cannot say
// (no right to ask).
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

std::optional<checked_record> check_record(const self_removal_record& record) {
    // 0 is no handle at all; negative values are pseudo handles (this very
    // process, this thread), which no one can hand over.
    if (record.process <= 0)
        return std::nullopt;
    const HANDLE process = record.process_handle();
    if (!inherited(process) || !is_process(process) || !running(process))
        return std::nullopt;
    std::wstring image = image_of(process);
    if (image.empty())
        return std::nullopt;

    file_handle file = open_for_deletion(record.exe_path);
    if (!file)
        return std::nullopt;
    const file_handle image_file = open_to_compare(image);
    if (!image_file)
        return std::nullopt;
    const std::optional<file_identity> named = identity_of(file.handle());
    const std::optional<file_identity> runs_from = identity_of(image_file.handle());
    if (!named || !runs_from || !(*named == *runs_from))
        return std::nullopt;
    return checked_record{scoped_handle(process), std::move(file), std::move(image), record.dir_levels};
}

void use_file_index_for_testing(bool use) {
    file_index_only = use;
}

}  // namespace uninstall::self_remover
