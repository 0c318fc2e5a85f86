// Carrying out an install log against the plainest removal of the same items:
// a tree of 20,000 files in 1,000 folders with its log, built afresh for each
// run in the temporary folder, removed (a) by reading the log and
// remove_items, (b) by a bare loop of DeleteFileW and RemoveDirectoryW over
// the same paths in the same order, (c) by "cmd /c rmdir /s /q". Prints the
// medians and the ratios (a)/(b) and (a)/(c); (e) is (a) with the run's
// log of an unattended uninstall ("/log"), one line per item, against (b).
// Then (d): a log of 20,000 folders that do not exist, carried out by
// remove_items against the bare RemoveDirectoryW loop over the same paths.

#include "bench/median.hpp"
#include "uninstall/install_log.hpp"
#include "uninstall/run_report.hpp"

#include <windows.h>

#include <boost/filesystem/fstream.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

constexpr int groups = 9;
constexpr int leaves_per_group = 110;
constexpr int folders = 1 + groups + groups * leaves_per_group;
constexpr int files_per_folder = 20;
constexpr int files = folders * files_per_folder;
static_assert(folders == 1000 && files == 20000);
// The machine's load moves single timings by a factor of two: enough runs
// for a median that holds still.
constexpr int runs = 7;
// cmd's rmdir takes ten times as long under Wine: every third run times it.
constexpr int runs_per_rmdir_run = 3;
constexpr int absent_folders = 20000;

constexpr int kind_folder = 0;
constexpr int kind_file = 1;

struct item {
    int kind;
    std::wstring path;
};

using clock_type = std::chrono::steady_clock;

// Each folder comes before its files and its sub-folders, as an installer
// writes them while it creates the tree.
std::vector<item> tree_items(const fs::path& tree) {
    std::vector<item> items;
    const auto add_folder = [&](const fs::path& folder) {
        items.push_back({kind_folder, folder.wstring()});
        for (int f = 0; f < files_per_folder; ++f)
            items.push_back({kind_file, (folder / (L"file" + std::to_wstring(f) + L".dat")).wstring()});
    };
    add_folder(tree);
    for (int g = 0; g < groups; ++g) {
        const fs::path group = tree / (L"group" + std::to_wstring(g));
        add_folder(group);
        for (int l = 0; l < leaves_per_group; ++l)
            add_folder(group / (L"leaf" + std::to_wstring(l)));
    }
    return items;
}

std::string narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

void write_log(const fs::path& log_path, const fs::path& tree, const std::vector<item>& items) {
    fs::ofstream out(log_path, std::ios::binary | std::ios::trunc);
    out << "// Uninstall Log File v1\r\n// bench\r\n// Install\r\n// Install Path : " << narrow(tree.wstring())
        << "\r\n// Shortcut Path : " << narrow(tree.wstring()) << "\r\n";
    int n = 0;
    for (const item& i : items)
        out << n++ << ":0" << i.kind << "00:1 -- " << narrow(i.path) << "\r\n";
    if (!out)
        throw std::runtime_error("cannot write the log");
}

void build_tree(const std::vector<item>& items) {
    static const char content[] = "sixteen bytes..";
    for (const item& i : items) {
        if (i.kind == kind_folder) {
            if (!CreateDirectoryW(i.path.c_str(), nullptr))
                throw std::runtime_error("CreateDirectoryW failed");
            continue;
        }
        const HANDLE file =
            CreateFileW(i.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            throw std::runtime_error("CreateFileW failed");
        DWORD written = 0;
        WriteFile(file, content, sizeof content - 1, &written, nullptr);
        CloseHandle(file);
    }
}

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

struct log_timing {
    double read_s;
    double remove_s;
};

// With `run_log_path`, each item's outcome goes to a run log there, as with
// "/log"; opening it counts too.
log_timing remove_by_log(const fs::path& log_path, const fs::path& run_log_path = {}) {
    const auto start = clock_type::now();
    uninstall::run_report report;
    if (!run_log_path.empty())
        report = uninstall::run_report(uninstall::run_log(run_log_path));
    uninstall::install_log log;
    log.read(log_path.c_str());
    const auto read = clock_type::now();
    std::size_t entries = 0;
    for (auto* e = log.first; e; e = e->next)
        ++entries;
    if (entries != static_cast<std::size_t>(folders + files))
        throw std::runtime_error("the log read back " + std::to_string(entries) + " entries");
    int dir_levels = -1;
    const auto remove_start = clock_type::now();
    if (!log.remove_items(&dir_levels, false, &report))
        throw std::runtime_error("remove_items answered false");
    return {std::chrono::duration<double>(read - start).count(), seconds_since(remove_start)};
}

void remove_by_loop(const std::vector<item>& items) {
    for (auto i = items.rbegin(); i != items.rend(); ++i) {
        if (i->kind == kind_folder)
            RemoveDirectoryW(i->path.c_str());
        else
            DeleteFileW(i->path.c_str());
    }
}

void remove_by_rmdir(const fs::path& tree) {
    std::wstring command_line = L"cmd /c rmdir /s /q \"" + tree.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        throw std::runtime_error("cannot start cmd");
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Reads the log, then times remove_items alone, which must answer true.
double remove_by_log_only(const fs::path& log_path) {
    uninstall::install_log log;
    log.read(log_path.c_str());
    int dir_levels = -1;
    const auto start = clock_type::now();
    if (!log.remove_items(&dir_levels, false))
        throw std::runtime_error("remove_items answered false");
    return seconds_since(start);
}

void require_gone(const fs::path& tree, const char* how) {
    if (GetFileAttributesW(tree.c_str()) != INVALID_FILE_ATTRIBUTES)
        throw std::runtime_error(std::string(how) + " left the tree behind");
}

}  // namespace

int wmain() {
    try {
        wchar_t temp[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH, temp) == 0)
            throw std::runtime_error("GetTempPathW failed");
        const fs::path root = fs::path(temp) / (L"hm-bench-remove-items-" + std::to_wstring(GetCurrentProcessId()));
        const fs::path tree = root / L"tree";
        const fs::path log_path = root / L"Uninstall.ulog";
        fs::create_directories(root);

        const std::vector<item> items = tree_items(tree);
        write_log(log_path, tree, items);

        const fs::path run_log_path = root / L"run.log";
        std::vector<double> by_log, reading, removing, by_loop, by_rmdir, paired_ratios, logged, logged_ratios;
        for (int run = 0; run < runs; ++run) {
            // The machine's load drifts: (a) and (b) run back to back, first one
            // then the other in turn, and their ratio is also taken per run.
            for (int turn = 0; turn < 2; ++turn) {
                build_tree(items);
                const auto start = clock_type::now();
                if ((run + turn) % 2 == 0) {
                    const log_timing split = remove_by_log(log_path);
                    by_log.push_back(seconds_since(start));
                    reading.push_back(split.read_s);
                    removing.push_back(split.remove_s);
                    require_gone(tree, "remove_items");
                } else {
                    remove_by_loop(items);
                    by_loop.push_back(seconds_since(start));
                    require_gone(tree, "the bare loop");
                }
            }
            paired_ratios.push_back(by_log.back() / by_loop.back());

            build_tree(items);
            const auto logged_start = clock_type::now();
            remove_by_log(log_path, run_log_path);
            logged.push_back(seconds_since(logged_start));
            require_gone(tree, "remove_items with a run log");
            logged_ratios.push_back(logged.back() / by_loop.back());

            if (run % runs_per_rmdir_run != 0)
                continue;
            build_tree(items);
            const auto start = clock_type::now();
            remove_by_rmdir(tree);
            by_rmdir.push_back(seconds_since(start));
            require_gone(tree, "rmdir");
        }
        fs::remove_all(root);

        std::printf("%d files in %d folders, medians of %d runs ((c): %zu)\n", files, folders, runs, by_rmdir.size());
        std::printf("(a) read the log + remove_items: %.3f s (read %.3f s, remove_items %.3f s)\n", bench::median(by_log),
                    bench::median(reading), bench::median(removing));
        std::printf("(b) DeleteFileW/RemoveDirectoryW loop: %.3f s\n", bench::median(by_loop));
        std::printf("(c) cmd /c rmdir /s /q: %.3f s\n", bench::median(by_rmdir));
        std::printf("(a)/(b) = %.2f (goal <= 1.10); median of the per-run ratios %.2f; remove_items alone/(b) = %.2f\n",
                    bench::median(by_log) / bench::median(by_loop), bench::median(paired_ratios), bench::median(removing) / bench::median(by_loop));
        std::printf("(a)/(c) = %.2f\n", bench::median(by_log) / bench::median(by_rmdir));
        std::printf("(e) (a) with a line per item in the run's log: %.3f s; (e)/(b) = %.2f (goal <= 1.10); "
                    "median of the per-run ratios %.2f; (e)/(a) = %.2f\n",
                    bench::median(logged), bench::median(logged) / bench::median(by_loop), bench::median(logged_ratios),
                    bench::median(logged) / bench::median(by_log));

        // Folders that were never made, or are gone already: each one fails.
        std::vector<item> absent;
        for (int k = 0; k < absent_folders; ++k)
            absent.push_back({kind_folder, (root / L"absent" / (L"folder" + std::to_wstring(k))).wstring()});
        fs::create_directories(root);
        const fs::path absent_log = root / L"Absent.ulog";
        write_log(absent_log, root / L"absent", absent);
        std::vector<double> absent_by_log, absent_by_loop;
        for (int run = 0; run < runs; ++run) {
            absent_by_log.push_back(remove_by_log_only(absent_log));
            const auto start = clock_type::now();
            remove_by_loop(absent);
            absent_by_loop.push_back(seconds_since(start));
        }
        fs::remove_all(root);
        std::printf("(d) %d absent folders: remove_items %.3f s, RemoveDirectoryW loop %.3f s, ratio %.2f\n",
                    absent_folders, bench::median(absent_by_log), bench::median(absent_by_loop),
                    bench::median(absent_by_log) / bench::median(absent_by_loop));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_remove_items: %s\n", e.what());
        return 1;
    }
}
