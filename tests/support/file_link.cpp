/*
 * Makes a file symbolic link at construction, through the Unix link helper under Wine and
 * otherwise through CreateSymbolicLinkW without the directory flag. The destructor removes it the
 * same way and ignores std::exception.
 */
#include "support/file_link.hpp"

#include "support/wine.hpp"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace hm_test {

file_link::file_link(const boost::filesystem::path& link, const boost::filesystem::path& target) : link_(link) {
    if (wine::running()) {
        wine::point_unix_link(link_, target);
        return;
    }
    if (!CreateSymbolicLinkW(link_.c_str(), target.c_str(), 0))
        throw std::runtime_error("CreateSymbolicLinkW failed with error " + std::to_string(GetLastError()));
}

file_link::~file_link() {
    try {
        if (wine::running())
            wine::remove_unix_link(link_);
        else
            DeleteFileW(link_.c_str());
    } catch (const std::exception&) {
        // The test's folder goes with the link in it.
    }
}

}  // namespace hm_test
