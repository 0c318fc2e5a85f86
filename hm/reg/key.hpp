// An open key of the registry, owned and closed once, and the opening of a
// sub-key of HKEY_LOCAL_MACHINE, where a missing key is an answer, not an error.
#pragma once

#include <windows.h>

#include <string>

namespace hm::reg {

// A null handle stands for a key that does not exist; callers test it before
// reading. Moving hands the handle over; copying would close it twice.
class key {
public:
    key() noexcept = default;
    explicit key(HKEY handle) noexcept : handle_(handle) {}
    key(key&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    key& operator=(key&& other) noexcept;
    key(const key&) = delete;
    key& operator=(const key&) = delete;
    ~key();

    HKEY handle() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

private:
    HKEY handle_ = nullptr;
};

// Key and value names (here and in read.hpp) are std::wstring, not
// std::wstring_view: the system reads them up to their NUL, which only a
// std::wstring guarantees.
//
// Null when the sub-key does not exist; any other failure throws
// std::system_error.
key open_local_machine(const std::wstring& sub_key);

}  // namespace hm::reg
