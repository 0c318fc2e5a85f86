// What a self-removal may leave behind: entries named "hm-*" in the
// system's temporary folder (the private folder with the program in it) or
// in the user's (where the program went in the past).
#pragma once

#include <boost/filesystem/path.hpp>

#include <vector>

namespace hm_test {

// The entries of `folder` whose names start with "hm-"; none when the
// folder cannot be read.
std::vector<boost::filesystem::path> self_removal_entries(const boost::filesystem::path& folder);

// The entries of the system's temporary folder and of `user_temp` that
// were not there when the object was made.
class self_removal_residue {
public:
    explicit self_removal_residue(const boost::filesystem::path& user_temp);

    std::vector<boost::filesystem::path> entries() const;

private:
    boost::filesystem::path user_temp_;
    std::vector<boost::filesystem::path> before_;
};

}  // namespace hm_test
