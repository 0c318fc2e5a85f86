#include "hm/ui/owner_guard.hpp"

#include "hm/ui/hooks.hpp"

#include <tuple>

namespace hm::ui {

owner_guard::owner_guard(bool has_choice) {
    const hooks& hooks = hooks::instance();
    silent = !has_choice && hooks.is_silent && hooks.is_silent();
    if (hooks.owner_window) {
        std::tie(owner, reenable) = hooks.owner_window();
    } else {
        HWND window = GetActiveWindow();
        if (window)
            window = GetAncestor(window, GA_ROOTOWNER);
        else
            EnumThreadWindows(GetCurrentThreadId(), find_captioned_window, reinterpret_cast<LPARAM>(&window));
        if (window)
            window = GetLastActivePopup(window);
        owner = window;
    }
    if (silent)
        return;
    if (hooks.modal_notify)
        hooks.modal_notify(false);
    // A box leaves an owner that was disabled before it disabled after it;
    // enabled here, the box disables it for its own time only. The window
    // to re-enable is the application's, enabled when the box has ended.
    if (owner != reenable)
        EnableWindow(owner, TRUE);
}

owner_guard::~owner_guard() {
    if (silent)
        return;
    if (reenable)
        EnableWindow(reenable, TRUE);
    if (const auto& notify = hooks::instance().modal_notify)
        notify(true);
}

BOOL CALLBACK find_captioned_window(HWND window, LPARAM found) {
    HWND root = GetAncestor(window, GA_ROOTOWNER);
    if ((GetWindowLongW(root, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = root;
    return FALSE;
}

}  // namespace hm::ui
