// The application icon as the UI hooks hand it to the uninstaller's windows.
#pragma once

#include <windows.h>

namespace uninstall {

// Holds the handle by value: the entry point clears the hook before it
// destroys the icon, so no window can be given a destroyed icon, and the
// provider never refers to a variable that has gone out of scope.
class app_icon_provider {
public:
    explicit app_icon_provider(HICON icon) noexcept : icon_(icon) {}
    HICON operator()() const noexcept { return icon_; }

private:
    HICON icon_;
};

}  // namespace uninstall
