// The self-removal program: started by the uninstaller from a private folder
// with the name of a file mapping, it outlives the uninstaller, deletes its
// file and folders, and finally has its own file and folder deleted.

#include "hm/sec/dll_search.hpp"
#include "hm/sec/redirection_trust.hpp"
#include "uninstall/self_remover/run.hpp"

#include <windows.h>

#include <locale>

namespace {

constexpr int initialization_failed_exit_code = -11;

// The program runs elevated and deletes by paths that may lead through
// folders a standard user can create: from its first step on, it loads
// libraries from the system folder alone and follows no junction or link
// that such a user made. Then the run-time's classic locale must classify
// characters before anything else runs; the uninstaller's start-up makes
// the same check and fails the same way.
const bool run_time_ready = [] {
    hm::sec::restrict_dll_search();
    hm::sec::enforce_redirection_trust();
    if (!std::has_facet<std::ctype<char>>(std::locale::classic())) {
        MessageBoxW(nullptr, L"Initialization Error", nullptr, MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
        ExitProcess(static_cast<UINT>(initialization_failed_exit_code));
    }
    return true;
}();

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR mapping_name, int) {
    return uninstall::self_remover::run(mapping_name);
}
