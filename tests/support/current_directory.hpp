// Makes a folder the current directory for one scope and moves back on every
// way out: a test folder that stays current cannot be removed.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace hm_test {

class current_directory {
public:
    explicit current_directory(const std::wstring& folder) {
        if (GetCurrentDirectoryW(MAX_PATH, previous_) == 0 || !SetCurrentDirectoryW(folder.c_str()))
            throw std::runtime_error("cannot change the current directory");
    }
    current_directory(const current_directory&) = delete;
    current_directory& operator=(const current_directory&) = delete;
    ~current_directory() { SetCurrentDirectoryW(previous_); }

private:
    wchar_t previous_[MAX_PATH] = {};
};

}  // namespace hm_test
