// Lexical normalisation of paths, and absolute paths built on it.
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm::fs {

// Removes "." and resolves ".." without touching the disk, and writes every
// separator as '\'. Two forms it cannot resolve come back unchanged: a path
// rooted without a drive or server (\a\..\b), and a rooted path whose ".."
// climbs above its root (C:\..).
boost::filesystem::path normalize(const boost::filesystem::path& path);

// `path` completed from the current directory and normalised; when the
// current directory cannot be read, `path` normalised as it is.
boost::filesystem::path absolute_path(const boost::filesystem::path& path);

}  // namespace hm::fs
