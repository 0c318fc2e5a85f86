/*
 * Gives each object a fresh folder in the user's temporary folder, deleted with its contents when
 * the object ends.
 */
#include "support/temp_dir.hpp"

#include <windows.h>

#include <boost/filesystem/operations.hpp>

#include <atomic>
#include <stdexcept>
#include <string>

namespace hm_test {
namespace {

std::atomic<unsigned> counter{0};

// Read-only files would make the clean-up fail under real Windows.
void clear_attributes(const boost::filesystem::path& root) {
    boost::system::error_code ec;
    for (boost::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

temp_dir::temp_dir() {
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH, temp) == 0)
        throw std::runtime_error("GetTempPathW failed");
    const std::wstring name = L"hm-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount());
    // The name starts with "hm-", so self_removal_entries lists this folder when it searches the
    // same parent.
    path_ = boost::filesystem::path(temp) / name;
    // Clears any leftover of the same name, so the folder starts empty.
    boost::filesystem::remove_all(path_);
    boost::filesystem::create_directories(path_);
}

temp_dir::~temp_dir() {
    clear_attributes(path_);
    boost::system::error_code ec;
    // Errors are swallowed here, because a destructor must not throw.
    boost::filesystem::remove_all(path_, ec);
}

}  // namespace hm_test
