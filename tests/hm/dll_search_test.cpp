// The elevated programs' DLL search, seen from a current folder where a
// standard user planted a library: once restricted, a load by the bare name
// finds nothing there, while the system folder's libraries still load.

#include "support/current_directory.hpp"
#include "support/files.hpp"
#include "support/helper_program.hpp"
#include "support/library_search.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/wine.hpp"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

const wchar_t planted[] = L"planted.dll";

struct search_case {
    const char* name;
    const wchar_t* program;
    std::wstring arguments;  // followed by the planted library's name
    hm_test::library_search_result expected;
    // Where Wine's answer may differ, the search under Wine may find the
    // planted library as well.
    bool wine_may_load_it;
};

TEST(dll_search, a_library_planted_in_the_current_folder_is_found_only_without_the_restriction) {
    const std::vector<search_case> cases = {
        // Shows that the planted library is found there at all.
        {"the system's default search", L"dll_search_probe.exe", L"as_is", hm_test::library_loaded, false},
        {"restricted to the system folder", L"dll_search_probe.exe", L"restricted", hm_test::library_not_found,
         false},
        {"without SetDefaultDllDirectories", L"dll_search_probe.exe", L"without_default_directories",
         hm_test::library_not_found, hm_test::wine::searches_the_current_folder_after_an_empty_dll_directory()},
        {"after the uninstaller's start-up", L"app_start_host.exe", L"load", hm_test::library_not_found, false},
        {"from a global constructed before the uninstaller's start-up", L"app_start_host.exe", L"load_early",
         hm_test::library_not_found, false},
    };
    const hm_test::temp_dir folder;
    fs::copy_file(hm_test::program_dir() / "planted" / planted, folder / planted);
    const hm_test::current_directory inherited(folder.path().wstring());
    for (const search_case& c : cases) {
        SCOPED_TRACE(c.name);
        const DWORD result =
            hm_test::run_program(hm_test::helper_program(c.program), c.arguments + L" " + planted);
        if (c.wine_may_load_it && result == hm_test::library_loaded)
            continue;
        EXPECT_EQ(result, static_cast<DWORD>(c.expected));
    }
}

}  // namespace
