// The hooks through which an application tells the library's message boxes
// and dialogs its title, its icon, its silent mode, the owner of its boxes
// and how it wants to learn of modal boxes. Every slot is empty until the
// application fills it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

namespace hm::ui {

struct hooks {
    // The one instance, built on first use and destroyed at process exit.
    static hooks& instance();

    hooks(const hooks&) = delete;
    hooks& operator=(const hooks&) = delete;

    std::function<std::wstring()> title;
    std::function<HICON()> icon;
    // A module for dialog resources.
    std::function<HINSTANCE()> dialog_module;
    // Kept free for applications; the library never reads it.
    std::function<HINSTANCE()> reserved_module;
    // True: a box that offers no choice goes to the debugger output instead.
    std::function<bool()> is_silent;
    // The owner to give a box, and the window to enable again after it (may be null).
    std::function<std::pair<HWND, HWND>()> owner_window;
    // Called with false just before a box and with true just after it; the
    // call after the box runs in a destructor and must not throw.
    std::function<void(bool)> modal_notify;
    // Kept free for applications; the library never reads it.
    std::function<void(bool)> reserved_notify;

private:
    hooks() = default;
};

// Replaces the icon slot's provider, destroying the one held before.
void set_icon_provider(std::function<HICON()> provider);

// The title hook's answer; without one the display name of the executable's
// version block, and without that the executable's file name without its
// extension.
std::wstring application_title();

}  // namespace hm::ui
