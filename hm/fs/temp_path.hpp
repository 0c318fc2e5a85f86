// Fresh file names in the temporary folder.
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm::fs {

// A path in the temporary folder whose name is `model` with each '%' drawn as
// a random hexadecimal digit, and that did not exist when it was drawn.
// Nothing is created, so the name is free only at that moment. `model` must
// hold at least one '%'. Boost.Filesystem's errors (no usable temporary
// folder, no random source) pass through.
boost::filesystem::path unique_temp_path(boost::filesystem::path model);

}  // namespace hm::fs
