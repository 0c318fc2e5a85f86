#include "hm/fs/temp_path.hpp"

#include <boost/filesystem/operations.hpp>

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

}  // namespace hm::fs
