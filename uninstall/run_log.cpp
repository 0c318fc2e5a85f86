#include "uninstall/run_log.hpp"

#include "hm/error.hpp"
#include "hm/utf8.hpp"

#include <windows.h>

#include <utility>

namespace uninstall {
namespace {

[[noreturn]] void throw_last_error() { hm::throw_system_error(static_cast<int>(GetLastError())); }

// Only a plain file on a disk with this one name may be emptied: through a
// link, or a second name of a hard link, a standard user would have the
// elevated uninstaller overwrite a file of their choosing.
bool is_plain_file(HANDLE file) {
    if (GetFileType(file) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        throw_last_error();
    return (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0 &&
           info.nNumberOfLinks == 1;
}

void empty(HANDLE file) {
    FILE_END_OF_FILE_INFO end{};
    if (!SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end))
        throw_last_error();
}

constexpr std::size_t time_stamp_bytes = sizeof "YYYY-MM-DD hh:mm:ss.mmm " - 1;
// A UTF-16 unit takes at most three bytes of UTF-8; a pair of them, four.
constexpr std::size_t most_utf8_bytes_per_unit = 3;

// "YYYY-MM-DD hh:mm:ss.mmm " by hand: a line per deleted file must cost
// next to nothing beside the deletion itself.
void append_time_stamp(std::string& out) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const struct {
        unsigned value;
        int width;
        char after;
    } fields[] = {
        {now.wYear, 4, '-'}, {now.wMonth, 2, '-'},  {now.wDay, 2, ' '},
        {now.wHour, 2, ':'}, {now.wMinute, 2, ':'}, {now.wSecond, 2, '.'}, {now.wMilliseconds, 3, ' '},
    };
    for (const auto& field : fields) {
        char digits[4];
        unsigned value = field.value;
        for (int i = field.width - 1; i >= 0; --i, value /= 10)
            digits[i] = static_cast<char>('0' + value % 10);
        out.append(digits, static_cast<std::size_t>(field.width));
        out += field.after;
    }
}

}  // namespace

run_log::run_log() noexcept = default;

run_log::run_log(const boost::filesystem::path& file) {
    // The name is opened as itself, never followed, and everything after
    // that goes through this one handle: checked, then emptied, then
    // written. A second open by name could meet a link put there in
    // between. Readers may watch the log grow; nobody else may write to,
    // rename or delete it while the run holds it. Should the name lead to a
    // pipe after all, its server may only identify the uninstaller, never
    // act as it.
    file_ = file_handle(CreateFileW(file.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | SECURITY_SQOS_PRESENT |
                                        SECURITY_IDENTIFICATION,
                                    nullptr));
    if (!file_)
        throw_last_error();
    if (!is_plain_file(file_.handle())) {
        file_.reset();
        hm::throw_system_error(ERROR_CANT_ACCESS_FILE);
    }
    empty(file_.handle());
}

run_log::run_log(run_log&&) noexcept = default;
run_log& run_log::operator=(run_log&&) noexcept = default;
run_log::~run_log() = default;

bool run_log::is_open() const noexcept { return static_cast<bool>(file_); }

void run_log::write(const std::wstring& text) noexcept {
    if (!file_)
        return;
    try {
        std::string line;
        line.reserve(time_stamp_bytes + text.size() * most_utf8_bytes_per_unit + 2);
        append_time_stamp(line);
        const std::size_t text_start = line.size();
        line += hm::to_utf8(text.data(), text.data() + text.size());
        for (std::size_t i = text_start; i < line.size(); ++i)
            if (line[i] == '\r' || line[i] == '\n')
                line[i] = ' ';
        line += "\r\n";
        DWORD written = 0;
        // A failed line is dropped on purpose: see the header.
        WriteFile(file_.handle(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } catch (...) {
        // Out of memory for one line: that line is lost, the run goes on.
    }
}

}  // namespace uninstall
