// Temporary folders and fresh file names in them.
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm::fs {

// A path in the temporary folder whose name is `model` with each '%' drawn as
// a random hexadecimal digit, and that did not exist when it was drawn.
// Nothing is created, so the name is free only at that moment. `model` must
// hold at least one '%'. Boost.Filesystem's errors (no usable temporary
// folder, no random source) pass through.
boost::filesystem::path unique_temp_path(boost::filesystem::path model);

// The system's own temporary folder, "Temp" in the Windows folder of
// GetSystemWindowsDirectoryW, never taken from the environment: users may
// add to it but, unlike their own %TEMP%, not rename, replace or redirect it.
// std::system_error when the system cannot tell its Windows folder.
boost::filesystem::path system_temp_dir();

}  // namespace hm::fs
