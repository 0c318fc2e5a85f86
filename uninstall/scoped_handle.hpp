// The owners of one kernel handle that CloseHandle closes. Which value means
// "none" is part of the type: CreateFileW answers INVALID_HANDLE_VALUE, while
// process, thread, file-mapping and event calls answer null, and mixing the
// two up is the classic leak or double close.
#pragma once

#include <windows.h>

#include <utility>

namespace uninstall {

// Process, thread, file mapping, event: null means none.
struct null_means_none {
    static HANDLE none() noexcept { return nullptr; }
};

// CreateFileW: INVALID_HANDLE_VALUE means none.
struct invalid_means_none {
    static HANDLE none() noexcept { return INVALID_HANDLE_VALUE; }
};

template <class None>
class basic_scoped_handle {
public:
    basic_scoped_handle() noexcept = default;
    explicit basic_scoped_handle(HANDLE handle) noexcept : handle_(handle) {}
    basic_scoped_handle(basic_scoped_handle&& other) noexcept : handle_(std::exchange(other.handle_, None::none())) {}
    basic_scoped_handle& operator=(basic_scoped_handle&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.handle_, None::none()));
        return *this;
    }
    basic_scoped_handle(const basic_scoped_handle&) = delete;
    basic_scoped_handle& operator=(const basic_scoped_handle&) = delete;
    ~basic_scoped_handle() { reset(); }

    HANDLE handle() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != None::none(); }

    // Callers read GetLastError after a failed call that comes before the
    // clean-up, so closing leaves the thread's last error as it was.
    void reset(HANDLE replacement = None::none()) noexcept {
        if (*this) {
            const DWORD error = GetLastError();
            CloseHandle(handle_);
            SetLastError(error);
        }
        handle_ = replacement;
    }

private:
    HANDLE handle_ = None::none();
};

using scoped_handle = basic_scoped_handle<null_means_none>;
using file_handle = basic_scoped_handle<invalid_means_none>;

}  // namespace uninstall
