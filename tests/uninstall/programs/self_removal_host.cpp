// Stands in for the uninstaller at its very end: it runs the self-removal
// with its first argument as the count of folder levels, then ends at once,
// as the uninstaller's entry point does. Exit code 1 when the self-removal
// answered true, 2 when false. Built several times over, each carrying a
// different resource 260/131: the real self-removal program, the probe, or
// the self-removal program's test build.

#include "hm/application_id.hpp"
#include "uninstall/uninstaller.hpp"

#include <cstdlib>

int wmain(int argc, wchar_t** argv) {
    // An id of its own keeps the uninstaller object's mutex away from the
    // names that the other tests share.
    hm::application_id() = L"hm-test-self-removal-host";
    uninstall::uninstaller& uninstaller = uninstall::uninstaller::instance();
    uninstaller.dir_levels = argc > 1 ? static_cast<std::int32_t>(std::wcstol(argv[1], nullptr, 10)) : -1;
    return uninstaller.remove_self() ? 1 : 2;
}
