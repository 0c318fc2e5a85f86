// What the administrator asked for on the command line, parsed once and
// handed to the steps that need it; a run without options gets the default
// value and takes the path it always took.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace uninstall {

struct options {
    // No window and no box: the confirmation counts as given, every other
    // question gets the answer that changes nothing, and the exit code says
    // how it went.
    bool quiet = false;
    // As if "Keep private Parameters" were ticked.
    bool keep_private = false;
    // Show the options and exit codes, and do nothing else.
    bool help = false;
    // The run's text log; empty for none.
    boost::filesystem::path log_file;
    // The first argument that was not understood, as it was given (a "/log"
    // without its file included); empty when every one was. Nothing is
    // removed unless this stays empty.
    std::wstring not_understood;
};

// Parses the arguments after the program's name. Case does not matter, "/"
// and "-" both start an option, and "/log" takes its file as the next
// argument or after "=". An argument that is not understood stops nothing
// else from being read, so that "/quiet" still counts wherever it stands.
options parse_options(const std::vector<std::wstring>& arguments);

// This process's own options, split as CommandLineToArgvW splits them and
// parsed on the first call. The start-up before the entry point may already
// ask, so it never throws: a command line that cannot be split is one that
// is not understood.
const options& command_line_options() noexcept;

}  // namespace uninstall
