// A fresh folder that only SYSTEM and Administrators may enter, made for the
// self-removal program under the system's temporary folder. The elevated
// uninstaller starts a program from it, so no folder on the program's path
// may be one that the user's unelevated programs can change or redirect.
#pragma once

#include "uninstall/name_draws.hpp"

#include <boost/filesystem/path.hpp>

namespace uninstall {

class private_folder {
public:
    // Creates a folder named after `model` in `parent`, with its own
    // protected access list (hm::sec::private_descriptor). A name that
    // exists, whatever it is, is never opened: another is drawn from
    // `names`. std::system_error when every name drawn was taken
    // (ERROR_FILE_EXISTS) or the folder cannot be created; a long HRESULT
    // when its access list cannot be built.
    private_folder(const boost::filesystem::path& parent, const boost::filesystem::path& model, name_draws& names);
    private_folder(const private_folder&) = delete;
    private_folder& operator=(const private_folder&) = delete;
    // Removes the folder unless it is kept; what was made in it must have
    // gone first.
    ~private_folder();

    const boost::filesystem::path& path() const noexcept { return path_; }

    // Leaves the folder to whoever removes it later.
    void keep() noexcept { kept_ = true; }

private:
    boost::filesystem::path path_;
    bool kept_ = false;
};

}  // namespace uninstall
