/*
 * Uses the error-code overload of exists, so nothing throws and any error reports false.
 */
#include "hm/fs/exists.hpp"

#include <boost/filesystem/operations.hpp>

namespace hm::fs {

bool exists_nothrow(const boost::filesystem::path& path) {
    boost::system::error_code error;
    const bool exists = boost::filesystem::exists(path, error);
    return exists && !error;
}

}  // namespace hm::fs
