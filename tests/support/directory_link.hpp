// A folder link that a test points at one folder and then at another, as an
// unelevated attacker redirects a folder on a path that an elevated program
// uses (on Windows a junction, which needs no privilege).
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm_test {

class directory_link {
public:
    // Makes `link`, which must not exist, lead to the folder `target`.
    // std::runtime_error when the link cannot be made.
    directory_link(const boost::filesystem::path& link, const boost::filesystem::path& target);
    directory_link(const directory_link&) = delete;
    directory_link& operator=(const directory_link&) = delete;
    // Removes the link, never what it leads to.
    ~directory_link();

    // From now on the link leads to `target`.
    void point_at(const boost::filesystem::path& target);

    const boost::filesystem::path& path() const { return link_; }

private:
    boost::filesystem::path link_;
};

}  // namespace hm_test
