#include "uninstall/temp_program.hpp"

#include "hm/error.hpp"
#include "hm/scope_exit.hpp"
#include "uninstall/self_removal_races.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace uninstall {
namespace {

written_program_race staged_written_program_race = nullptr;

// One system call per block; the self-removal program is far smaller.
constexpr std::size_t io_block_bytes = 64 * 1024;

[[noreturn]] void throw_last_error() {
    hm::throw_system_error(static_cast<int>(GetLastError()));
}

bool name_taken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

void write_all(HANDLE file, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD block = static_cast<DWORD>(std::min(size, io_block_bytes));
        DWORD written = 0;
        if (!WriteFile(file, data, block, &written, nullptr))
            throw_last_error();
        if (written == 0)
            hm::throw_system_error(ERROR_WRITE_FAULT);
        data += written;
        size -= written;
    }
}

// Whether `file` holds exactly [data, data + size).
bool holds_exactly(HANDLE file, const char* data, std::size_t size) {
    LARGE_INTEGER file_size{};
    if (!GetFileSizeEx(file, &file_size))
        throw_last_error();
    if (static_cast<unsigned long long>(file_size.QuadPart) != size)
        return false;
    const std::unique_ptr<char[]> block(new char[std::min(size, io_block_bytes) + 1]);
    while (size > 0) {
        const DWORD wanted = static_cast<DWORD>(std::min(size, io_block_bytes));
        DWORD read = 0;
        if (!ReadFile(file, block.get(), wanted, &read, nullptr))
            throw_last_error();
        if (read == 0 || std::memcmp(block.get(), data, read) != 0)
            return false;
        data += read;
        size -= read;
    }
    return true;
}

}  // namespace

temp_program::temp_program(const char* data, std::size_t size, const boost::filesystem::path& folder,
                           const boost::filesystem::path& model, name_draws& names) {
    file_handle writing;
    while (!writing) {
        const std::optional<boost::filesystem::path> name = names.next(model);
        if (!name)
            hm::throw_system_error(ERROR_FILE_EXISTS);
        path_ = folder / *name;
        // CREATE_NEW fails on every existing entry, a link included, so
        // nothing that someone else put under the name is ever opened; and
        // nobody may open the file while it is being written.
        writing = file_handle(
            CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!writing && !name_taken(GetLastError()))
            throw_last_error();
    }
    hm::scope_exit discard{[&] {
        writing.reset();
        held_.reset();
        DeleteFileW(path_.c_str());
    }};
    write_all(writing.handle(), data, size);
    // The system maps a program only when no handle may write to it, so the
    // writing handle has to go before the read-only one comes. Another
    // program could slip in between; what is held is therefore read back and
    // must be exactly what was written. A link put under the name is opened
    // as itself, not followed, and so never matches.
    writing.reset();
    if (staged_written_program_race)
        staged_written_program_race(path_);
    held_ = file_handle(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!held_)
        throw_last_error();
    if (!holds_exactly(held_.handle(), data, size))
        hm::throw_system_error(ERROR_FILE_INVALID);
    discard.active = false;
}

void set_written_program_race_for_testing(written_program_race race) {
    staged_written_program_race = race;
}

temp_program::~temp_program() {
    held_.reset();
    if (!kept_)
        DeleteFileW(path_.c_str());
}

}  // namespace uninstall
