#include "hm/fs/known_folders.hpp"

#include "hm/error.hpp"
#include "hm/scope_exit.hpp"

#include <shlobj.h>

namespace hm::fs {
namespace {

constexpr wchar_t maker_folder_name[] = L"Harkmoor";

boost::filesystem::path maker_folder(const KNOWNFOLDERID& id) {
    auto folder = known_folder_path(id);
    folder /= maker_folder_name;
    return folder;
}

}  // namespace

boost::filesystem::path known_folder_path(const KNOWNFOLDERID& id) {
    // The buffer is ours to free whatever the query answers, also when the
    // copy below runs out of memory.
    wchar_t* buffer = nullptr;
    const scope_exit free_buffer{[&buffer] { CoTaskMemFree(buffer); }};
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &buffer);
    if (FAILED(result))
        throw_system_error(result);
    return boost::filesystem::path(buffer);
}

// A static whose initialiser throws stays uninitialised, so a failed first
// query is not cached and the next call asks again.
boost::filesystem::path program_data_dir() {
    static const boost::filesystem::path folder = maker_folder(FOLDERID_ProgramData);
    return folder;
}

boost::filesystem::path roaming_data_dir() {
    static const boost::filesystem::path folder = maker_folder(FOLDERID_RoamingAppData);
    return folder;
}

}  // namespace hm::fs
