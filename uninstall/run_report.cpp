/*
 * Turns the run's events into lines of the run_log it owns, each with its own prefix such as
 * "check:", "unregistration:" or "stopped:", and hands them to write. Most methods check is_open
 * first, so no text is built when there is no log. item also counts failed and refused items,
 * whether or not a log is open.
 */
#include "uninstall/run_report.hpp"

#include "hm/error.hpp"
#include "hm/version_info.hpp"
#include "uninstall/install_log.hpp"
#include "uninstall/uninstall_key.hpp"

#include <new>
#include <system_error>
#include <utility>

namespace uninstall {
namespace {

// A folder is named by its path. The Uninstall key ignores the path and names the product's key.
// Recorded kinds show their number, with the path only when it is not empty. Any other kind counts
// as a file.
std::wstring item_name(std::int32_t kind, const std::wstring& path) {
    switch (kind) {
    case install_log::folder_kind:
        return L"folder " + path;
    case install_log::uninstall_key_kind:
        return L"Uninstall key HKLM\\" + product_uninstall_key();
    case install_log::recorded_kind:
    case install_log::recorded_too_kind:
        return L"entry of kind " + std::to_wstring(kind) + (path.empty() ? L"" : L" " + path);
    default:
        return L"file " + path;
    }
}

const wchar_t* outcome_text(item_outcome outcome) {
    switch (outcome) {
    case item_outcome::removed:
        return L"removed";
    case item_outcome::kept_private:
        return L"kept: private";
    case item_outcome::kept_always:
        return L"kept: never removed";
    case item_outcome::kept_not_empty:
        return L"kept: folder not empty";
    case item_outcome::left_to_self_removal:
        return L"kept: holds the uninstaller, left to the self-removal";
    case item_outcome::left_alone:
        return L"left alone: recorded only";
    case item_outcome::not_there:
        return L"not there";
    case item_outcome::refused:
        return L"failed: not a full local path, never touched";
    case item_outcome::failed:
        return L"failed";
    }
    // Reached only for a value outside the listed enumerators, which gets an empty text.
    return L"";
}

// "Access is denied. (5)": the system's words, and the number that a search
// finds whatever the system's language.
std::wstring error_text(DWORD error) {
    return hm::system_error_text(error, 0) + L" (" + std::to_wstring(error) + L")";
}

std::wstring quoted(const boost::filesystem::path& path) { return L"\"" + path.wstring() + L"\""; }

}  // namespace

// Takes the log by move; with a default run_log, nothing is written and only the failures are
// counted.
run_report::run_report(run_log log) noexcept : log_(std::move(log)) {}

void run_report::started(const options& asked) {
    if (!log_.is_open())
        return;
    std::wstring line = L"start: " + hm::version_info::of_module().display_name() + L", options:";
    if (asked.quiet)
        line += L" /quiet";
    if (asked.keep_private)
        line += L" /keep-private";
    if (!asked.log_file.empty())
        line += L" /log " + quoted(asked.log_file);
    // " none" is written only when no flag is set and no log file is given; /help and arguments
    // that were not understood are never part of this line.
    if (!asked.quiet && !asked.keep_private && asked.log_file.empty())
        line += L" none";
    write(line);
}

void run_report::check(const wchar_t* what, const std::wstring& outcome) {
    if (log_.is_open())
        write(L"check: " + std::wstring(what) + L": " + outcome);
}

// Goes through the two-argument check, so the prefix is built in one place: check(L"x", L"failed",
// 5) gives "check: x: failed: Access is denied. (5)".
void run_report::check(const wchar_t* what, const std::wstring& outcome, DWORD error) {
    if (log_.is_open())
        check(what, outcome + L": " + error_text(error));
}

void run_report::unregistered(const boost::filesystem::path& program, DWORD exit_code) {
    // Printed as a signed long, so an exit code of 0xFFFFFFFF shows as -1.
    if (log_.is_open())
        write(L"unregistration: " + quoted(program) + L" ended with exit code " +
              std::to_wstring(static_cast<long>(exit_code)));
}

void run_report::not_unregistered(const boost::filesystem::path& program, DWORD error) {
    if (!log_.is_open())
        return;
    // An empty program means the product's program was never found, and the error code is not
    // shown.
    if (program.empty())
        write(L"unregistration: skipped, the product's program is not known");
    else
        write(L"unregistration: " + quoted(program) + L" not started: " + error_text(error));
}

void run_report::item(std::int32_t kind, const std::wstring& path, item_outcome outcome, DWORD error) {
    // Counted before the is_open test, so the count stays right without a log; refused counts too,
    // but only failed gets error text.
    if (outcome == item_outcome::failed || outcome == item_outcome::refused)
        ++items_failed_;
    if (!log_.is_open())
        return;
    std::wstring line = item_name(kind, path) + L": " + outcome_text(outcome);
    if (outcome == item_outcome::failed)
        line += L": " + error_text(error);
    write(line);
}

void run_report::self_removal(bool started) {
    write(started ? L"self-removal: started" : L"self-removal: not started, the uninstaller stays");
}

void run_report::stopped(const std::wstring& why) { write(L"stopped: " + why); }

void run_report::stopped(const std::exception& e) {
    if (!log_.is_open())
        return;
    // A system_error's code value is shown as a Windows error (code 5 gives "Access is denied.
    // (5)"). bad_alloc is shown as ERROR_NOT_ENOUGH_MEMORY. Any other exception carries no code.
    if (const auto* system = dynamic_cast<const std::system_error*>(&e))
        stopped(error_text(static_cast<DWORD>(system->code().value())));
    else if (dynamic_cast<const std::bad_alloc*>(&e))
        stopped(error_text(ERROR_NOT_ENOUGH_MEMORY));
    else
        stopped(L"an unexpected failure");
}

// Printed unsigned here, unlike the exit code in unregistered.
void run_report::finished(DWORD exit_code) { write(L"exit code " + std::to_wstring(exit_code)); }

}  // namespace uninstall
