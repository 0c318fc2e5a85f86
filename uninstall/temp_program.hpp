// A program written into a fresh file of the temporary folder and held there,
// unchanged, until it has been started. The elevated uninstaller writes its
// self-removal program where the same user's unelevated programs can write
// too, so the file that runs must be the file that was written.
#pragma once

#include "uninstall/scoped_handle.hpp"

#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <functional>

namespace uninstall {

class temp_program {
public:
    // Draws names until one is free and creates the file under it
    // exclusively: an existing file is never opened, let alone overwritten.
    using name_source = std::function<boost::filesystem::path()>;
    static constexpr int max_name_draws = 100;

    // Writes [data, data + size) into the new file, sharing it with nobody
    // meanwhile, and from then on holds it open for reading only, so that no
    // one can change, replace or delete it. std::system_error when the file
    // cannot be created, written or held; the file then stays as far as it
    // was written.
    temp_program(const char* data, std::size_t size, const name_source& draw_name);

    const boost::filesystem::path& path() const noexcept { return path_; }

    // Ends the hold once the program has been started; the file stays.
    void release() noexcept { held_.reset(); }

private:
    boost::filesystem::path path_;
    file_handle held_;
};

}  // namespace uninstall
