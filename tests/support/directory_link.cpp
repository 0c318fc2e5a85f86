/*
 * Keeps a directory link whose target can be changed. Under Wine it goes through the Unix link
 * helpers; otherwise it is a directory symbolic link. point_at removes the link and then remakes
 * it, so the link does not exist for a moment. The destructor swallows std::exception.
 */
#include "support/directory_link.hpp"

#include "support/wine.hpp"

#include <windows.h>

#include <stdexcept>

namespace hm_test {
namespace {

void make_link(const boost::filesystem::path& link, const boost::filesystem::path& target) {
    if (wine::running()) {
        wine::point_unix_link(link, target);
        return;
    }
    if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
        throw std::runtime_error("CreateSymbolicLinkW failed with error " + std::to_string(GetLastError()));
}

void remove_link(const boost::filesystem::path& link) {
    if (wine::running())
        wine::remove_unix_link(link);
    else
        RemoveDirectoryW(link.c_str());
}

}  // namespace

directory_link::directory_link(const boost::filesystem::path& link, const boost::filesystem::path& target)
    : link_(link) {
    make_link(link_, target);
}

directory_link::~directory_link() {
    try {
        remove_link(link_);
    } catch (const std::exception&) {
        // The test's folder goes with the link in it.
    }
}

// Between these two calls the link does not exist.
void directory_link::point_at(const boost::filesystem::path& target) {
    remove_link(link_);
    make_link(link_, target);
}

}  // namespace hm_test
