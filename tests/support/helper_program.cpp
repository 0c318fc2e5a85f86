/*
 * Finds helper programs beside the running test program and reads the running program's own
 * arguments.
 */
#include "support/helper_program.hpp"

#include "support/files.hpp"

#include <windows.h>

#include <shellapi.h>

namespace hm_test {

boost::filesystem::path helper_program(const boost::filesystem::path& name) {
    const std::wstring folder = program_dir().wstring();
    const bool outside_drives = folder.compare(0, 5, L"unix\\") == 0;
    return boost::filesystem::path(outside_drives ? L"\\\\?\\" + folder : folder) / name;
}

std::vector<std::wstring> program_arguments() {
    int count = 0;
    wchar_t** const arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    if (arguments) {
        // Skips the first argument, the program's own name; with a count of 0 the range is empty.
        result.assign(arguments + (count > 0 ? 1 : 0), arguments + count);
        LocalFree(arguments);
    }
    return result;
}

}  // namespace hm_test
