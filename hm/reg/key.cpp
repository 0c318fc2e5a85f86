#include "hm/reg/key.hpp"

#include "hm/error.hpp"

#include <utility>

namespace hm::reg {

key& key::operator=(key&& other) noexcept {
    if (this != &other) {
        if (handle_)
            RegCloseKey(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

key::~key() {
    if (handle_)
        RegCloseKey(handle_);
}

key open_local_machine(const std::wstring& sub_key) {
    // The product, its installer and the shipped uninstaller are 32-bit, so on
    // 64-bit Windows all they write lives in the 32-bit view; asking for that
    // view explicitly makes a 64-bit build read exactly what the shipped one does.
    const REGSAM access = MAXIMUM_ALLOWED | KEY_WOW64_32KEY;
    HKEY handle = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, sub_key.c_str(), 0, access, &handle);
    if (status == ERROR_FILE_NOT_FOUND)
        return key();
    if (status != ERROR_SUCCESS)
        throw_system_error(status);
    return key(handle);
}

}  // namespace hm::reg
