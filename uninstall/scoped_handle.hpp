// The owner of one kernel handle that CloseHandle closes (process, thread,
// file mapping, event); the null handle means "none".
#pragma once

#include <windows.h>

#include <utility>

namespace uninstall {

// Only for handles whose failure value is null: CreateFileW answers
// INVALID_HANDLE_VALUE instead and needs a holder of its own.
class scoped_handle {
public:
    scoped_handle() noexcept = default;
    explicit scoped_handle(HANDLE handle) noexcept : handle_(handle) {}
    scoped_handle(scoped_handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    scoped_handle& operator=(scoped_handle&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    scoped_handle(const scoped_handle&) = delete;
    scoped_handle& operator=(const scoped_handle&) = delete;
    ~scoped_handle() { reset(); }

    HANDLE handle() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    // Callers read GetLastError after a failed call that comes before the
    // clean-up, so closing leaves the thread's last error as it was.
    void reset(HANDLE replacement = nullptr) noexcept {
        if (handle_) {
            const DWORD error = GetLastError();
            CloseHandle(handle_);
            SetLastError(error);
        }
        handle_ = replacement;
    }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace uninstall
