#include "hm/fs/normalize.hpp"

#include <boost/filesystem/operations.hpp>

namespace hm::fs {
namespace {

const boost::filesystem::path::string_type dot = L".";
const boost::filesystem::path::string_type dot_dot = L"..";

}  // namespace

boost::filesystem::path normalize(const boost::filesystem::path& path) {
    // Without a drive or server the root is whichever drive is current when
    // the path is used, so it is left for that moment.
    if (path.has_root_directory() && !path.has_root_name())
        return path;

    boost::filesystem::path resolved;
    unsigned unresolved_parents = 0;
    for (const auto& element : path.relative_path()) {
        if (element.native() == dot)
            continue;
        if (element.native() == dot_dot) {
            if (resolved.empty())
                ++unresolved_parents;
            else
                resolved = resolved.parent_path();
            continue;
        }
        resolved /= element;
    }

    boost::filesystem::path result = path.root_path();
    if (!result.empty()) {
        // There is no sound answer above a root; the caller sees what it gave.
        if (unresolved_parents > 0)
            return path;
    } else {
        for (; unresolved_parents > 0; --unresolved_parents)
            result /= dot_dot;
    }
    result /= resolved;
    return result.make_preferred();
}

boost::filesystem::path absolute_path(const boost::filesystem::path& path) {
    if (path.is_absolute())
        return normalize(path);
    boost::system::error_code error;
    const auto current = boost::filesystem::current_path(error);
    if (error)
        return normalize(path);
    return normalize(boost::filesystem::absolute(path, current));
}

}  // namespace hm::fs
