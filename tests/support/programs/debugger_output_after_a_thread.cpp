// Starts a thread and waits for its end, then writes to the debugger output:
// the emulator's fault with threads (wine::breaks_older_threads_in_exceptions)
// shown by a program that runs none of our code. Exit code 7 once written:
// Wine may report 0 for a program that the emulator ended.

#include <windows.h>

namespace {

DWORD WINAPI do_nothing(void*) {
    return 0;
}

}  // namespace

int wmain() {
    const HANDLE thread = CreateThread(nullptr, 0, do_nothing, nullptr, 0, nullptr);
    if (!thread)
        return 1;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    OutputDebugStringW(L"after a thread\n");
    return 7;
}
