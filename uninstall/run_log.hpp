// The run's text log, asked for by the administrator who runs the uninstall
// unattended: what happened, line by line, in a file that survives a run
// that dies halfway.
#pragma once

#include "uninstall/scoped_handle.hpp"

#include <boost/filesystem/path.hpp>

#include <string>

namespace uninstall {

// The run's text log: one UTF-8 line per event, each handed to the system as
// it is written.
//
// A line is the local time, a blank, the text and CR LF:
//     2026-12-17 13:45:07.123 the text
// The file is UTF-8 without a byte-order mark: the lines start with ASCII
// digits, and the tools that read logs line by line (findstr, grep, a
// deployment tool's log viewer) take a mark for part of the first line.
// A line break inside a text becomes a blank, so one event is one line.
class run_log {
public:
    // No file: every line is dropped, and costs nothing.
    run_log() noexcept;

    // Creates `file`, or empties it when it is a plain file with one name.
    // The elevated uninstaller writes here, so the name is never followed:
    // a symbolic link or junction at the name, a hard link (a file with more
    // than one name) or anything but a file on a disk is refused with
    // ERROR_CANT_ACCESS_FILE, one code whose text reads right for them all,
    // and what it leads to is left unchanged. Every other failure, a folder
    // at the name or a missing folder on the path among them, throws
    // std::system_error in the system category with the system's own code.
    // A junction on a folder of the path is left to redirection trust
    // (hm/sec/redirection_trust.hpp), which refuses those a standard user
    // made and keeps the system's own working: open the log after turning
    // it on.
    explicit run_log(const boost::filesystem::path& file);

    run_log(run_log&&) noexcept;
    run_log& operator=(run_log&&) noexcept;
    run_log(const run_log&) = delete;
    run_log& operator=(const run_log&) = delete;
    ~run_log();

    bool is_open() const noexcept;

    // One line, in one WriteFile. Never throws: a log that cannot be written
    // (a full disk) must not stop the uninstall. A failed line is lost, and
    // nothing remembers it: the next line is tried all the same, because the
    // uninstall frees room on the disk as it goes.
    void write(const std::wstring& text) noexcept;

private:
    file_handle file_;
};

}  // namespace uninstall
