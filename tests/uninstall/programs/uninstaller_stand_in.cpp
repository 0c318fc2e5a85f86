// Stands in for a running uninstaller whose process a self-removal record
// names: a copy of it lies where the test wants the uninstaller's file, and
// it only waits until the event named by its one argument is set (two
// minutes at most). Exit code 0, or 1 without such an event.

#include "support/handle.hpp"

#include <windows.h>

namespace {

constexpr DWORD longest_wait_ms = 2 * 60 * 1000;

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 1;
    const hm_test::unique_handle finish(OpenEventW(SYNCHRONIZE, FALSE, argv[1]));
    if (!finish)
        return 1;
    WaitForSingleObject(finish.get(), longest_wait_ms);
    return 0;
}
