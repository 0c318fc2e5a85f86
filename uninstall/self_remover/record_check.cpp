#include "uninstall/self_remover/record_check.hpp"

#include "uninstall/self_remover/extended_path.hpp"
#include "uninstall/self_remover/handle_checks.hpp"

#include <utility>

namespace uninstall::self_remover {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file to be deleted. The attributes may have to lose the read-only flag
// before the deletion; the file of a running program opens this way too. A
// link in the last element is opened itself, never the file that it leads
// to.
file_handle open_for_deletion(const std::wstring& full_path) {
    constexpr DWORD access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
    return file_handle(CreateFileW(extended_path(full_path).c_str(), access, share_all, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool running(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// The program that `process` runs, from the system; empty when it cannot say
// (no right to ask).
std::wstring image_of(HANDLE process) {
    // Longer than MAX_PATH is possible: the uninstaller may lie deeper.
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
    file_handle file = open_for_deletion(image);
    if (!file)
        return std::nullopt;
    return checked_record{scoped_handle(process), std::move(file), std::move(image), record.dir_levels};
}

}  // namespace uninstall::self_remover
