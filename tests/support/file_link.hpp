// A symbolic link to a file, as a standard user puts one where an elevated
// program is about to write, to have it overwrite the file it leads to.
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm_test {

class file_link {
public:
    // Makes `link`, which must not exist, lead to the file `target`.
    // std::runtime_error when the link cannot be made.
    file_link(const boost::filesystem::path& link, const boost::filesystem::path& target);
    file_link(const file_link&) = delete;
    file_link& operator=(const file_link&) = delete;
    // Removes the link, never what it leads to.
    ~file_link();

    const boost::filesystem::path& path() const { return link_; }

private:
    boost::filesystem::path link_;
};

}  // namespace hm_test
