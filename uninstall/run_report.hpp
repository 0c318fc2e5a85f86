// What the steps of one run report: each step hands over what happened, in
// its own terms, and this puts it into the words of the run's log. It also
// keeps the count that decides a quiet run's exit code, log or no log.
#pragma once

#include "uninstall/options.hpp"
#include "uninstall/run_log.hpp"

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>

namespace uninstall {

// What became of one logged item.
enum class item_outcome {
    removed,
    kept_private,          // a private file, and the administrator asked to keep them
    kept_always,           // a file that the log says is never removed
    kept_not_empty,        // a folder that still holds something
    left_to_self_removal,  // a folder that holds the running uninstaller
    left_alone,            // an entry that only records something
    not_there,
    refused,               // a path that is not a full local one: never touched
    failed,                // with the system's error
};

class run_report {
public:
    // No log: lines go nowhere, failures are still counted.
    run_report() noexcept = default;
    explicit run_report(run_log log) noexcept;

    // The program's version and the options it was given.
    void started(const options& asked);
    // One start-up check: what it looked at and what it found.
    void check(const wchar_t* what, const std::wstring& outcome);
    // The same for a check that failed with the system's `error`.
    void check(const wchar_t* what, const std::wstring& outcome, DWORD error);
    // The product's program was started to unregister the product and
    // ended with `exit_code`.
    void unregistered(const boost::filesystem::path& program, DWORD exit_code);
    // The product's program could not be started, or is not known (empty).
    void not_unregistered(const boost::filesystem::path& program, DWORD error);
    // One logged item; `kind` and `path` as the install log gives them,
    // `error` only for item_outcome::failed.
    void item(std::int32_t kind, const std::wstring& path, item_outcome outcome, DWORD error = ERROR_SUCCESS);
    void self_removal(bool started);
    // A step that ended the run, and why.
    void stopped(const std::wstring& why);
    // An exception ended the run.
    void stopped(const std::exception& e);
    void finished(DWORD exit_code);

    // Logged items that should have gone and are still there.
    int items_failed() const noexcept { return items_failed_; }

private:
    void write(const std::wstring& text) noexcept { log_.write(text); }

    run_log log_;
    int items_failed_ = 0;
};

}  // namespace uninstall
