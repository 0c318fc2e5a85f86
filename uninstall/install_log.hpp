// The parsed install log ("Uninstall.ulog"): what the product's installer
// created, one entry per item in file order, carried out last to first.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace uninstall {

class run_report;

class install_log {
public:
    // The kinds of item an entry can be (1 to 4 are files, treated alike) and
    // the categories that decide whether a file goes.
    static constexpr std::int32_t folder_kind = 0;
    static constexpr std::int32_t uninstall_key_kind = 5;
    static constexpr std::int32_t recorded_kind = 6;
    static constexpr std::int32_t recorded_too_kind = 7;
    static constexpr std::int32_t max_kind = recorded_too_kind;
    static constexpr std::int32_t never_removed_category = 2;
    static constexpr std::int32_t private_category = 3;

    struct entry {
        std::int32_t kind = 0;      // 0 folder, 1-4 file, 5 the product's Uninstall key, 6-7 recorded only
        std::wstring path;          // empty for kinds 5 and 6
        std::int32_t category = 0;  // the code's low byte; 0xFF is kept as -1
        entry* prev = nullptr;
        entry* next = nullptr;
    };

    install_log() = default;
    install_log(const install_log&) = delete;
    install_log& operator=(const install_log&) = delete;
    ~install_log();

    // Appends the entries of the log file at `path`, stopping at the first
    // line that does not fit the format and keeping what came before it.
    // Nothing in the file makes it fail; only std::bad_alloc leaves it.
    // Answers ERROR_SUCCESS when the file was read as far as its lines allow
    // (a null `path` included), else the system's error for the open or the
    // read that failed: the entries before the failure stay, but the list
    // then leaves out items that the log names.
    DWORD read(const wchar_t* path);

    // Carries the log out from its last entry to its first and frees each
    // entry as it goes, so that the list ends empty: folders are removed when
    // empty, files deleted (never category 2, and category 3 only without
    // `keep_private`), the product's Uninstall key deleted, kinds 6 and 7 left
    // alone. Paths that are not fully qualified or that hold a device name
    // are never touched; a file entry of that kind makes the answer false.
    // `*dir_levels` receives how many logged folders stayed because they hold
    // the running executable: its own folder and each folder above it that
    // failed in turn, for the self-removal to take once the process has ended.
    // True when every file deletion and every registry step succeeded;
    // folders that stay never make it false. What became of each entry goes
    // to `report` when one is given.
    bool remove_items(int* dir_levels, bool keep_private, run_report* report = nullptr);

    // The same with the running executable's path given rather than found; an
    // empty `executable` counts no folder. For tests.
    bool remove_items(int* dir_levels, bool keep_private, const std::wstring& executable,
                      run_report* report = nullptr);

    // The call through which read() reads the file, ReadFile unless a test
    // puts another in its place; null puts ReadFile back.
    using read_file_function = decltype(&ReadFile);
    static void set_read_file_for_testing(read_file_function function);

    entry* first = nullptr;
    entry* last = nullptr;

private:
    void append(std::int32_t kind, std::int32_t category, std::wstring path);
};

}  // namespace uninstall
