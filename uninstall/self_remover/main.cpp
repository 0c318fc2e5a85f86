// The self-removal program: started by the uninstaller from a private folder
// with the values of the handles that it inherits, it outlives the
// uninstaller, deletes its file and folders, and finally has its own file
// and folder deleted.

#include "uninstall/self_remover/run.hpp"

#include <windows.h>

#include <locale>

namespace {

constexpr int initialization_failed_exit_code = -11;

// The run-time's classic locale must classify characters before anything
// else runs; the uninstaller's start-up makes the same check and fails the
// same way. The program's guards are in force already: they were set up
// before every initialiser (hm/sec/guards_first.cpp), since the program runs
// elevated and deletes by paths that may lead through folders a standard
// user can create.
const bool run_time_ready = [] {
    if (!std::has_facet<std::ctype<char>>(std::locale::classic())) {
        MessageBoxW(nullptr, L"Initialization Error", nullptr, MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
        ExitProcess(static_cast<UINT>(initialization_failed_exit_code));
    }
    return true;
}();

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    return uninstall::self_remover::run(arguments);
}
