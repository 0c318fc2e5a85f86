// A program written into a fresh file and held there, unchanged, until it has
// been started. The elevated uninstaller writes its self-removal program and
// then starts it by its path, so the file that runs must be the file that
// was written.
#pragma once

#include "uninstall/name_draws.hpp"
#include "uninstall/scoped_handle.hpp"

#include <boost/filesystem/path.hpp>

#include <cstddef>

namespace uninstall {

class temp_program {
public:
    // Writes [data, data + size) into a new file in `folder` named after
    // `model`, sharing it with nobody meanwhile, and from then on holds it
    // open for reading only, so that no one can change, replace or delete
    // it. A name that exists is never opened: another is drawn from `names`.
    // std::system_error when every name drawn was taken (ERROR_FILE_EXISTS)
    // or the file cannot be created, written or held; whatever was created
    // is deleted again.
    temp_program(const char* data, std::size_t size, const boost::filesystem::path& folder,
                 const boost::filesystem::path& model, name_draws& names);
    temp_program(const temp_program&) = delete;
    temp_program& operator=(const temp_program&) = delete;
    // Ends the hold and deletes the file, unless it is kept.
    ~temp_program();

    const boost::filesystem::path& path() const noexcept { return path_; }

    // Ends the hold once the program has been started.
    void release() noexcept { held_.reset(); }

    // Leaves the file to the program, which has it deleted once it has ended.
    void keep() noexcept { kept_ = true; }

private:
    boost::filesystem::path path_;
    file_handle held_;
    bool kept_ = false;
};

}  // namespace uninstall
