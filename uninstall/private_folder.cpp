#include "uninstall/private_folder.hpp"

#include "hm/error.hpp"
#include "hm/sec/private_descriptor.hpp"

#include <windows.h>

namespace uninstall {

private_folder::private_folder(const boost::filesystem::path& parent, const boost::filesystem::path& model,
                               name_draws& names) {
    const hm::sec::private_descriptor descriptor;
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof security;
    security.lpSecurityDescriptor = descriptor.get();
    for (;;) {
        const std::optional<boost::filesystem::path> name = names.next(model);
        if (!name)
            hm::throw_system_error(ERROR_FILE_EXISTS);
        path_ = parent / *name;
        // Creation is the only test of a name: a folder, file or link that
        // someone put there answers ERROR_ALREADY_EXISTS and is never used.
        if (CreateDirectoryW(path_.c_str(), &security))
            return;
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS)
            hm::throw_system_error(static_cast<int>(error));
    }
}

private_folder::~private_folder() {
    if (!kept_)
        RemoveDirectoryW(path_.c_str());
}

}  // namespace uninstall
