// The one uninstaller object: the state of one uninstall from the first
// check to the end of the process (the application mutex shared with the
// product, the install log, the own folders that the removal had to leave).
#pragma once

#include "hm/named_mutex.hpp"
#include "uninstall/install_log.hpp"
#include "uninstall/options.hpp"
#include "uninstall/run_report.hpp"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace uninstall {

// How the start-up checks ended: the check that stopped them, if any.
enum class startup_result {
    passed,
    busy,               // another copy of the uninstaller, or the product, holds the application mutex
    not_administrator,
    product_running,    // the user gave up waiting, or a quiet run does not wait
    log_unreadable,
};

class uninstaller {
public:
    // Built on the first call and destroyed at process exit. The first call
    // fixes the current product, so nothing that needs the product's name
    // or registry key may run before it.
    static uninstaller& instance();

    uninstaller(const uninstaller&) = delete;
    uninstaller& operator=(const uninstaller&) = delete;

    // Decides whether the uninstall may go on: takes the application
    // mutex, fixes the UI language (and mirrors the dialogs for a
    // right-to-left one), requires administrator rights, waits while another
    // program of the product runs, and finds and reads the install log (a
    // log found but unreadable is shown as the system error and stops).
    // Anything but `passed` once a box has told the user why not (or the
    // user gave up); the process then ends without a dialog. A quiet run
    // shows no box and does not wait for the product. Each check goes to
    // `report`.
    startup_result startup_checks(const options& asked = {});

    // The work that follows the user's confirmation: the product unregisters
    // itself, the install-log file is deleted, the logged items are removed.
    // Failures inside are neither shown nor reported; true once done.
    bool run(bool keep_private);

    // Runs the product's executable with its unregistration option and waits
    // for it. The product takes the application mutex itself, so this
    // process gives it up meanwhile and takes it back without waiting. An
    // empty path means the product is unknown: nothing is started.
    void unregister_product(const boost::filesystem::path& exe, bool keep_private);

    // Hands this program's own file, and the `dir_levels` folders above it,
    // to the self-removal program that it carries, starts that program from
    // a private folder of the system's temporary folder and waits until it
    // holds what it needs; the process must end right after, since the
    // program waits for that end. False, with nothing shown and nothing left
    // behind, when the program could not be started or ended without taking
    // over.
    bool remove_self();

    // The fields are destroyed in reverse: the parsed log first, the mutex
    // (released when owned), and then the run's log, which is closed last.
    run_report report;
    hm::named_mutex mutex;
    std::wstring log_path;       // empty: no install log was found
    std::int32_t dir_levels = -1;  // -1: no install log was carried out
    install_log log;

private:
    uninstaller();
    ~uninstaller() = default;
};

}  // namespace uninstall
