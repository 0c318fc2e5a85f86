// A fresh folder for one test, under the Wine prefix's temporary folder on C:,
// removed with everything in it when the test ends.
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm_test {

class temp_dir {
public:
    temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    ~temp_dir();

    const boost::filesystem::path& path() const { return path_; }
    boost::filesystem::path operator/(const boost::filesystem::path& name) const { return path_ / name; }

private:
    boost::filesystem::path path_;
};

}  // namespace hm_test
