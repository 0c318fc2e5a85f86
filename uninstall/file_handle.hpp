// The owner of one handle from CreateFileW, whose "no handle" is
// INVALID_HANDLE_VALUE rather than null.
#pragma once

#include <windows.h>

#include <utility>

namespace uninstall {

class file_handle {
public:
    file_handle() noexcept = default;
    explicit file_handle(HANDLE handle) noexcept : handle_(handle) {}
    file_handle(file_handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    file_handle& operator=(file_handle&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.handle_, INVALID_HANDLE_VALUE));
        return *this;
    }
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    ~file_handle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }

    // Closing leaves the thread's last error as it was, for callers that
    // read it after a failed call that comes before the clean-up.
    void reset(HANDLE replacement = INVALID_HANDLE_VALUE) noexcept {
        if (*this) {
            const DWORD error = GetLastError();
            CloseHandle(handle_);
            SetLastError(error);
        }
        handle_ = replacement;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace uninstall
