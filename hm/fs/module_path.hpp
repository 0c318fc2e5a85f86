// Where the running executable lies on disk.
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm::fs {

// The full path of the running executable, however long; empty when the
// system cannot tell. Never throws for a system failure.
boost::filesystem::path module_path();

}  // namespace hm::fs
