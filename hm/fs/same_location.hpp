// Whether two paths name the same place, also when the file system cannot
// tell (neither exists yet, or it cannot be asked).
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm::fs {

// Two path elements equal with case ignored, as the system compares texts.
bool iequal(const boost::filesystem::path& a, const boost::filesystem::path& b);

// True when `a` and `b` are the same text, else when the file system finds
// them the same file or folder. When it cannot answer (among others when
// neither exists), their absolute forms are compared element by element,
// case ignored. A file-system error never surfaces.
bool same_location(const boost::filesystem::path& a, const boost::filesystem::path& b);

}  // namespace hm::fs
