// An existence test for places where a file-system error must not stop the
// caller.
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm::fs {

// Whether `path` exists; every file-system error (access denied, bad name,
// unreachable share) answers false.
bool exists_nothrow(const boost::filesystem::path& path);

}  // namespace hm::fs
