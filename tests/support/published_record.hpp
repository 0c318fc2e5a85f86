// A self-removal record in an unnamed file mapping of the test's own, as an
// uninstaller hands it down, for as long as the object lives; the handle is
// inheritable, so that a self-removal program started with handles inherited
// finds it under the same value.
#pragma once

#include "support/handle.hpp"
#include "uninstall/self_removal_record.hpp"

#include <boost/filesystem/path.hpp>

#include <cstddef>

namespace hm_test {

class published_record {
public:
    // The whole record in a mapping of the paging file, as the uninstaller
    // makes it. Throws std::runtime_error when the mapping cannot be made or
    // written.
    explicit published_record(const uninstall::self_removal_record& record);

    // Only the record's first `size` bytes, in a mapping of `backing_file`,
    // which is written with them: a mapping of a file is exactly as long as
    // the file, where the system may round one of the paging file up to
    // whole pages. Throws std::runtime_error when the file or the mapping
    // cannot be made.
    published_record(const uninstall::self_removal_record& record, std::size_t size,
                     const boost::filesystem::path& backing_file);

    HANDLE mapping() const { return mapping_.get(); }

private:
    unique_handle mapping_;
};

}  // namespace hm_test
