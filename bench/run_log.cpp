// What the run log adds to a removal: 20,000 files in 100 folders, made
// afresh for each run in the temporary folder, deleted (a) by a bare loop of
// DeleteFileW and (b) by the same loop writing one log line per file, as an
// unattended run with a log does. Runs take turns so that the machine's
// drifting load falls on both; prints the medians and the median of the
// per-run ratios (b)/(a). The two differ by little beside the noise of a
// deletion, so (c) times the same 20,000 lines alone, and (a + c)/(a) says
// what the lines cost a removal with less of that noise.

#include "bench/median.hpp"
#include "uninstall/run_log.hpp"

#include "support/temp_dir.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

constexpr int folders = 100;
constexpr int files_per_folder = 200;
constexpr int files = folders * files_per_folder;
static_assert(files == 20000);
// The machine's load moves single timings by a factor of two: enough runs
// for a median that holds still.
constexpr int runs = 7;

using clock_type = std::chrono::steady_clock;

std::vector<std::wstring> make_tree(const fs::path& tree) {
    static const char content[] = "sixteen bytes..";
    std::vector<std::wstring> paths;
    paths.reserve(files);
    for (int f = 0; f < folders; ++f) {
        const fs::path folder = tree / (L"folder" + std::to_wstring(f));
        fs::create_directories(folder);
        for (int i = 0; i < files_per_folder; ++i) {
            paths.push_back((folder / (L"file" + std::to_wstring(i) + L".dat")).wstring());
            const HANDLE file = CreateFileW(paths.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                throw std::runtime_error("CreateFileW failed");
            DWORD written = 0;
            WriteFile(file, content, sizeof content - 1, &written, nullptr);
            CloseHandle(file);
        }
    }
    return paths;
}

double delete_all(const std::vector<std::wstring>& paths, uninstall::run_log& log) {
    const auto start = clock_type::now();
    for (const std::wstring& path : paths) {
        if (!DeleteFileW(path.c_str()))
            throw std::runtime_error("DeleteFileW failed");
        // The line as a removal writes it: what happened, and to which file.
        log.write(L"Removed " + path);
    }
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

double write_lines(const std::vector<std::wstring>& paths, const fs::path& log_path) {
    uninstall::run_log log(log_path);
    const auto start = clock_type::now();
    for (const std::wstring& path : paths)
        log.write(L"Removed " + path);
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int wmain() {
    try {
        const hm_test::temp_dir root;
        const fs::path tree = root / L"tree";
        const fs::path log_path = root / L"uninstall.log";

        std::vector<double> bare, logged, ratios, lines_alone;
        for (int run = 0; run < runs; ++run) {
            double pair[2] = {};
            for (int turn = 0; turn < 2; ++turn) {
                const bool with_log = (run + turn) % 2 == 0;
                const std::vector<std::wstring> paths = make_tree(tree);
                uninstall::run_log log = with_log ? uninstall::run_log(log_path) : uninstall::run_log();
                pair[with_log] = delete_all(paths, log);
                (with_log ? logged : bare).push_back(pair[with_log]);
                if (!with_log)
                    lines_alone.push_back(write_lines(paths, log_path));
            }
            ratios.push_back(pair[1] / pair[0]);
        }

        std::printf("%d files, median of %d runs\n", files, runs);
        std::printf("  (a) bare DeleteFileW loop:       %8.3f s\n", bench::median(bare));
        std::printf("  (b) the same with a log line:    %8.3f s  (%.2f us a line)\n", bench::median(logged),
                    (bench::median(logged) - bench::median(bare)) / files * 1e6);
        std::printf("  ratio (b)/(a), median per run:   %8.3f\n", bench::median(ratios));
        std::printf("  (c) the lines alone:             %8.3f s  (%.2f us a line)\n", bench::median(lines_alone),
                    bench::median(lines_alone) / files * 1e6);
        std::printf("  ratio (a + c)/(a):               %8.3f\n", (bench::median(bare) + bench::median(lines_alone)) / bench::median(bare));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_run_log: %s\n", e.what());
        return 1;
    }
}
