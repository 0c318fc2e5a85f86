// Takes the application mutex through the uninstaller object, then ends
// either normally, so that the object is destroyed by the exit processing,
// or cut short with "terminate" on its command line, so that it never is.
// Exit code 0 once the mutex was taken, 2 when it could not be.

#include "hm/application_id.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <cwchar>

int wmain() {
    hm::application_id() = L"Brelvane7";
    if (!uninstall::uninstaller::instance().mutex.try_lock())
        return 2;
    if (std::wcsstr(GetCommandLineW(), L" terminate"))
        TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}
