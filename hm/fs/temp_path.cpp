#include "hm/fs/temp_path.hpp"

#include "hm/error.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>

#include <string>

namespace hm::fs {

boost::filesystem::path unique_temp_path(boost::filesystem::path model) {
    const auto temp = boost::filesystem::temp_directory_path();
    boost::filesystem::path candidate;
    boost::system::error_code error;
    // A name that cannot be tested counts as free: creating it then reports
    // the real problem to the caller.
    do {
        candidate = temp / boost::filesystem::unique_path(model);
    } while (boost::filesystem::exists(candidate, error) && !error);
    return candidate;
}

boost::filesystem::path system_temp_dir() {
    // The shared Windows folder, also under Terminal Services, where
    // GetWindowsDirectoryW answers a folder of the user's.
    std::wstring windows(MAX_PATH, L'\0');
    for (;;) {
        const UINT length = GetSystemWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
        if (length == 0)
            hm::throw_system_error(static_cast<int>(GetLastError()));
        if (length < windows.size()) {
            windows.resize(length);
            break;
        }
        // Too small: `length` is the size needed, terminator included.
        windows.assign(length, L'\0');
    }
    return boost::filesystem::path(windows) / L"Temp";
}

}  // namespace hm::fs
