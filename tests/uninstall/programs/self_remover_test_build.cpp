// The self-removal program's work, built for the tests with the one thing
// that the program that ships never lets anyone choose: its command
// processor. That is the program named by the environment variable
// HM_COMMAND_PROCESSOR (a probe that records how it was started), or else one
// that does not exist, so that the file and its folder are left to the next
// restart. The uninstaller's stand-in carries it in place of the real one.

#include "uninstall/self_remover/delete_self.hpp"
#include "uninstall/self_remover/run.hpp"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    wchar_t chosen[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"HM_COMMAND_PROCESSOR", chosen, MAX_PATH);
    const bool given = length > 0 && length < MAX_PATH;
    uninstall::self_remover::set_command_processor_for_testing(given ? chosen : L"C:\\no such folder\\cmd.exe");
    return uninstall::self_remover::run(arguments);
}
