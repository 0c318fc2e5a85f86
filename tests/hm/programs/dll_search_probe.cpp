// Restricts its DLL search as it is told, then looks the library named on
// its command line up by its bare name:
//
//   dll_search_probe as_is|restricted|without_default_directories <library>
//
// "as_is" leaves the system's default search; "restricted" restricts it as
// the elevated programs do at their start; "without_default_directories" as
// they do on Windows 7 without its loader update, which has no
// SetDefaultDllDirectories. The exit code is a hm_test::library_search_result,
// or 2 for a wrong command line.

#include "hm/sec/dll_search.hpp"
#include "support/helper_program.hpp"
#include "support/library_search.hpp"

#include <string>
#include <vector>

int wmain() {
    const std::vector<std::wstring> args = hm_test::program_arguments();
    if (args.size() != 2)
        return 2;
    const std::wstring& way = args[0];
    bool restricted = true;
    if (way == L"restricted")
        restricted = hm::sec::restrict_dll_search();
    else if (way == L"without_default_directories")
        restricted = hm::sec::restrict_dll_search(nullptr);
    else if (way != L"as_is")
        return 2;
    if (!restricted)
        return hm_test::restriction_refused;
    return hm_test::search_library(args[1]);
}
