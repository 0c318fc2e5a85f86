// The uninstaller's entry point: the application icon for every window, the
// start-up checks, the main dialog, and the self-removal after a finished
// uninstall. The process and the application were initialised before it
// runs; it takes no command-line options.

#include "hm/lang/settings.hpp"
#include "hm/ui/hooks.hpp"
#include "resources/resource_ids.hpp"
#include "uninstall/app_icon_provider.hpp"
#include "uninstall/main_dialog.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <exception>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    // The resource's own size and colours; without the icon the windows
    // simply keep the system's.
    const HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON), IMAGE_ICON, 0, 0, 0));
    hm::ui::set_icon_provider(uninstall::app_icon_provider(icon));

    try {
        uninstall::uninstaller& the_uninstaller = uninstall::uninstaller::instance();
        if (the_uninstaller.startup_checks()) {
            // Asked for only now: the checks chose the language, and with it
            // the module whose templates they may have mirrored.
            const INT_PTR result = DialogBoxParamW(hm::lang::resource_module(), MAKEINTRESOURCEW(IDD_MAIN_DIALOG),
                                                   nullptr, uninstall::main_dialog_proc, 0);
            if (result == uninstall::uninstalled)
                the_uninstaller.remove_self();
        }
    } catch (const std::exception&) {
        // The process ends normally all the same, so that the mutex and the
        // instance count are given back at exit rather than abandoned.
    }

    hm::ui::set_icon_provider(nullptr);
    if (icon)
        DestroyIcon(icon);
    return 0;
}
