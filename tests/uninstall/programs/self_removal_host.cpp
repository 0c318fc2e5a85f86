// Stands in for the uninstaller at its very end: it runs the self-removal
// with its first argument as the count of folder levels, then ends at once,
// as the uninstaller's entry point does. Built several times over, each
// carrying a different resource 260/131: the real self-removal program, the
// probe, or the self-removal program's test build.
//
//   self_removal_host <levels> [take_the_mapping_name|change_the_written_program]
//
// The second argument stages a race that the self-removal must lose safely:
// another program creates a mapping under the free name that was found,
// before the self-removal creates it (filled with a pattern that must stay);
// or it changes one byte of the written program before it is held.
//
// Exit code 1 when the self-removal answered true, 2 when false, 3 when it
// wrote into the mapping that the other program had created, 4 for a wrong
// command line or a race that could not be staged.

#include "hm/application_id.hpp"
#include "uninstall/scoped_handle.hpp"
#include "uninstall/self_removal_races.hpp"
#include "uninstall/self_removal_record.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr unsigned char foreign_pattern = 0xA5;
HANDLE foreign_mapping = nullptr;
bool staging_failed = false;

void take_the_mapping_name(const wchar_t* name) {
    foreign_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                         sizeof(uninstall::self_removal_record), name);
    void* const view = foreign_mapping ? MapViewOfFile(foreign_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
    if (!view) {
        staging_failed = true;
        return;
    }
    std::memset(view, foreign_pattern, sizeof(uninstall::self_removal_record));
    UnmapViewOfFile(view);
}

bool foreign_mapping_untouched() {
    const auto* bytes = static_cast<const unsigned char*>(MapViewOfFile(foreign_mapping, FILE_MAP_READ, 0, 0, 0));
    if (!bytes)
        return false;
    const unsigned char* const end = bytes + sizeof(uninstall::self_removal_record);
    const bool untouched = std::all_of(bytes, end, [](unsigned char byte) { return byte == foreign_pattern; });
    UnmapViewOfFile(bytes);
    return untouched;
}

// The last byte, past the headers that the loader would refuse on sight: the
// file keeps its size.
bool flip_last_byte(const boost::filesystem::path& program) {
    const uninstall::file_handle file(CreateFileW(program.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER last{};
    if (!file || !GetFileSizeEx(file.handle(), &last) || last.QuadPart == 0)
        return false;
    --last.QuadPart;
    unsigned char byte = 0;
    DWORD done = 0;
    if (!SetFilePointerEx(file.handle(), last, nullptr, FILE_BEGIN) ||
        !ReadFile(file.handle(), &byte, 1, &done, nullptr) || done != 1)
        return false;
    byte ^= 0xFF;
    return SetFilePointerEx(file.handle(), last, nullptr, FILE_BEGIN) &&
           WriteFile(file.handle(), &byte, 1, &done, nullptr) && done == 1;
}

void change_the_written_program(const boost::filesystem::path& program) {
    if (!flip_last_byte(program))
        staging_failed = true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 3)
        return 4;
    const bool take_mapping = argc == 3 && std::wcscmp(argv[2], L"take_the_mapping_name") == 0;
    const bool change_program = argc == 3 && std::wcscmp(argv[2], L"change_the_written_program") == 0;
    if (argc == 3 && !take_mapping && !change_program)
        return 4;
    if (take_mapping)
        uninstall::set_mapping_name_race_for_testing(take_the_mapping_name);
    if (change_program)
        uninstall::set_written_program_race_for_testing(change_the_written_program);

    // An id of its own keeps the uninstaller object's mutex away from the
    // names that the other tests share.
    hm::application_id() = L"hm-test-self-removal-host";
    uninstall::uninstaller& uninstaller = uninstall::uninstaller::instance();
    uninstaller.dir_levels = argc > 1 ? static_cast<std::int32_t>(std::wcstol(argv[1], nullptr, 10)) : -1;
    const bool answer = uninstaller.remove_self();
    if (staging_failed)
        return 4;
    if (take_mapping && !foreign_mapping_untouched())
        return 3;
    return answer ? 1 : 2;
}
