// An owned kernel handle for tests and their helper programs: null is the
// only "none" (not INVALID_HANDLE_VALUE), and the destructor closes it.
#pragma once

#include <windows.h>

#include <utility>

namespace hm_test {

class unique_handle {
public:
    unique_handle() = default;
    explicit unique_handle(HANDLE handle) : handle_(handle) {}
    unique_handle(unique_handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    ~unique_handle() {
        if (handle_)
            CloseHandle(handle_);
    }

    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    // Hands the handle to a caller that closes it.
    HANDLE release() { return std::exchange(handle_, nullptr); }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

}  // namespace hm_test
