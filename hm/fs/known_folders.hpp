// Windows known folders, and the maker's two data folders beneath them.
#pragma once

#include <windows.h>
#include <knownfolders.h>
#include <shtypes.h>

#include <boost/filesystem/path.hpp>

namespace hm::fs {

// The current user's folder for `id`, neither verified nor created. A failed
// query throws std::system_error with the HRESULT.
boost::filesystem::path known_folder_path(const KNOWNFOLDERID& id);

// The maker's folder under ProgramData and under the roaming application data,
// computed on the first successful call and kept for the process. A failed
// query throws and is tried again on the next call.
boost::filesystem::path program_data_dir();
boost::filesystem::path roaming_data_dir();

}  // namespace hm::fs
