// Start-up of the uninstaller: the time from starting uninstall.exe until its
// main dialog is visible, against the same for a minimal dialog program of
// the same tool chain (bench/programs/minimal_dialog.cpp), started
// alternately in the same run. Prints the medians and their ratio.
//
//   bench_startup [<uninstall.exe>]   (default: the build's, beside bench/)

#include "bench/median.hpp"
#include "support/dialog_driver.hpp"
#include "support/files.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;
using clock_type = std::chrono::steady_clock;

// The machine's load moves single timings a lot: enough runs for a median
// that holds still. The first run of each program is not counted: it pays
// for the disk cache and Wine's first mapping of the DLLs.
constexpr int runs = 15;
constexpr DWORD show_timeout_ms = 60 * 1000;

// Polls without sleeping away the resolution that a 20 ms timer slice would cost.
double seconds_until_shown(const fs::path& program) {
    const auto start = clock_type::now();
    hm_test::child_process child(program, L"");
    const auto deadline = start + std::chrono::milliseconds(show_timeout_ms);
    HWND shown = nullptr;
    while (!shown) {
        if (clock_type::now() > deadline)
            throw std::runtime_error("no dialog appeared in time");
        if (WaitForSingleObject(child.handle(), 0) == WAIT_OBJECT_0)
            throw std::runtime_error("the program ended before it showed its dialog");
        const std::vector<HWND> dialogs = hm_test::thread_dialogs(child.main_thread_id());
        if (!dialogs.empty())
            shown = dialogs.front();
        else
            SwitchToThread();
    }
    const double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    hm_test::press_button(shown, IDCANCEL);
    child.wait(show_timeout_ms);
    return seconds;
}

}  // namespace

int wmain() {
    try {
        const auto arguments = hm_test::program_arguments();
        const fs::path bench_dir = hm_test::helper_program("");
        const fs::path uninstaller = arguments.empty() ? bench_dir.parent_path() / "uninstall.exe" : fs::path(arguments[0]);
        const fs::path baseline = bench_dir / "minimal_dialog.exe";

        seconds_until_shown(uninstaller);
        seconds_until_shown(baseline);
        std::vector<double> uninstall_s, baseline_s;
        for (int i = 0; i < runs; ++i) {
            uninstall_s.push_back(seconds_until_shown(uninstaller));
            baseline_s.push_back(seconds_until_shown(baseline));
        }
        const double u = bench::median(uninstall_s);
        const double b = bench::median(baseline_s);
        std::printf("start until the main dialog is visible, median of %d runs:\n", runs);
        std::printf("  uninstall.exe         %7.1f ms\n", u * 1000);
        std::printf("  minimal dialog        %7.1f ms\n", b * 1000);
        std::printf("  ratio                 %7.2f (goal: at most 1.2)\n", u / b);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
        return 1;
    }
}
