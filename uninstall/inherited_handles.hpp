// The handles, and only those, that a program started by the elevated
// uninstaller inherits: without a list, a child inherits every inheritable
// handle of its parent, whatever the handle was made for.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace uninstall {

// A process attribute list naming the handles to inherit, for
// CreateProcessW with EXTENDED_STARTUPINFO_PRESENT and bInheritHandles TRUE.
// Each handle must be inheritable, or the start fails.
class inherited_handles {
public:
    // std::system_error when the list cannot be made.
    explicit inherited_handles(std::initializer_list<HANDLE> handles);
    inherited_handles(const inherited_handles&) = delete;
    inherited_handles& operator=(const inherited_handles&) = delete;
    ~inherited_handles();

    LPPROC_THREAD_ATTRIBUTE_LIST list() const noexcept { return list_; }

private:
    // The list refers to this copy rather than holding one of its own.
    std::vector<HANDLE> handles_;
    // Pointer-aligned, as the list holds pointers.
    std::vector<void*> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace uninstall
