// Where Wine and Windows differ: the code does what Windows needs, and a test
// tolerates Wine's answer only through one of the names below, each with the
// difference it stands for.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace hm_test::wine {

// True under Wine (its ntdll exports wine_get_version).
bool running();

// Enter right after a dialog appears: Windows sends the command of the
// focused push button (the first tab stop), Wine 8 that of the template's
// default button.
inline bool enter_takes_the_default_button() { return running(); }

// Wine keeps a file's access list only as Unix mode bits: it reads back
// entries made up from them (SYSTEM, the owner, Everyone for the "other"
// bits) and never the protection, where Windows reads back what was set.
inline bool keeps_access_lists_as_mode_bits() { return running(); }

// Wine deletes a file marked for deletion through a handle, once the handle
// closes, only while the name that the handle was opened by still leads to
// that file: after a rename through another handle it deletes neither name.
// Windows deletes the file that the handle holds, whatever its name is by
// then.
inline bool deletes_through_a_handle_only_by_its_name() { return running(); }

// Wine traces every call that a program makes into a system library, and
// where each module was loaded, when WINEDEBUG asks for "+relay" and
// "+loaddll"; Windows has no such trace to read the order of calls from.
inline bool traces_calls() { return running(); }

// SetDllDirectoryW with an empty text takes the current folder out of the
// search for libraries on Windows; Wine 8 keeps looking there.
inline bool searches_the_current_folder_after_an_empty_dll_directory() { return running(); }

// Windows refuses the conversion flags of other code pages for UTF-8, GB
// 18030, the ISO 2022 and ISCII code pages, UTF-7 and the symbol code page;
// Wine 8 takes them for UTF-8 and has none of the others but UTF-7 and the
// symbol code page, so for the rest only the library's choice of flags shows.
inline bool cannot_show_refused_conversion_flags(unsigned code_page) {
    return running() && code_page != 65000 && code_page != 42;
}

// A thread whose locale has no ANSI code page of its own (Hindi) converts
// through UTF-8 under Wine; on Windows through the system's code page, UTF-8
// only where the user chose it. Only Wine lets a test run under UTF-8.
inline bool gives_utf8_to_locales_without_an_ansi_code_page() { return running(); }

// Wine 8 opens the file that a host's symbolic link leads to even when asked
// to open the link itself (FILE_FLAG_OPEN_REPARSE_POINT), and shows no
// reparse point: a link at a file's name cannot be told from the file.
inline bool follows_a_file_link_opened_as_itself() { return running(); }

// Wine restarts a prefix with "wineboot -r", which carries out the renames
// and deletions pending for the next restart, and nothing of the session
// ends; Windows has no such thing. Throws std::runtime_error when wineboot
// cannot be run or fails.
void restart_prefix();

// Wine 8 makes no links (CreateSymbolicLinkW does nothing and answers
// TRUE), but follows the host's: a Unix symbolic link, made or replaced
// with the host's ln, stands in for a junction. Both paths lie on a drive
// of the prefix; std::runtime_error when the link cannot be made.
void point_unix_link(const boost::filesystem::path& link, const boost::filesystem::path& target);
void remove_unix_link(const boost::filesystem::path& link);

// Runs a host program (the first argument, searched for in the host's PATH)
// to its end and answers its exit code; std::runtime_error outside Wine.
int run_host_program(std::vector<std::string> arguments);

// Where the emulator differs from a processor. The i686 build's tests run
// Wine's 32-bit side, on qemu's emulated x86 where the kernel runs no 32-bit
// code (scripts/setup). A fault of the emulator, or of Wine's 32-bit side on
// it, is named below with its evidence: the same program passes in the
// x86-64 build, the crash is in the emulator's or Wine's own Unix code, or a
// program without our code shows it too. It narrows a check only while
// emulated(), and never skips a whole test program.

// True when this process runs on qemu's processor emulated in software (the
// brand that CPUID reports); false on a real or a virtualised processor.
bool emulated();

// Once a 32-bit process has started a second thread, the emulator lets an
// older thread that handles an exception or a signal go on with the Wine
// data of the thread started last: it talks to Wine's server through that
// thread's pipes, and hangs or crashes. OutputDebugStringW raises such an
// exception; a file-id or volume query (GetFileInformationByHandle's volume
// serial number included) makes Wine's server signal the thread for the
// mount manager's answer; the test framework's own thread, started beside
// a test's, set it off now and then (support/dialog_driver.cpp). Evidence:
// the test programs pass in the x86-64 build, and programs without our code
// show it: one that starts and ends a thread, then calls
// OutputDebugStringW, ends in "wine client error: write: Bad file
// descriptor" and qemu's "uncaught target signal 11"; one whose second
// thread waits hangs in its first GetFileInformationByHandleEx (FileIdInfo);
// without the thread both pass. Programs that leave the thread running, or
// call RaiseException instead, die as well in each run here: in Wine's ntdll
// (an illegal instruction, or at a thread's end) or by qemu's signal 11; one
// that leaves it waiting, then calls GetFileInformationByHandle, is killed
// in 5 of 6 runs.
// A case that needs such a call after a thread has started cannot run here.
inline bool breaks_older_threads_in_exceptions() { return emulated(); }

// Not tolerated, kept in mind: Wine's 32-bit side here finds room for a
// program's memory only between about 0x7D500000 and 0x7F320000. A program
// that only calls malloc gets 114 MB, in blocks of 1 MB as of 64 bytes,
// where 32-bit Windows gives it 2 GB; a test keeps what it holds small.

}  // namespace hm_test::wine
