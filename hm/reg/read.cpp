#include "hm/reg/read.hpp"

#include "hm/error.hpp"

#include <exception>
#include <vector>

namespace hm::reg {
namespace {

// False when the value is absent; the type and byte count otherwise.
bool query_shape(const key& open_key, const std::wstring& value_name, DWORD& type, DWORD& size_bytes) {
    const LSTATUS status = RegQueryValueExW(open_key.handle(), value_name.c_str(), nullptr, &type, nullptr, &size_bytes);
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        throw_system_error(status);
    return true;
}

void query_data(const key& open_key, const std::wstring& value_name, void* data, DWORD& size_bytes) {
    const LSTATUS status = RegQueryValueExW(open_key.handle(), value_name.c_str(), nullptr, nullptr,
                                            static_cast<BYTE*>(data), &size_bytes);
    if (status != ERROR_SUCCESS)
        throw_system_error(status);
}

}  // namespace

bool read_string(const key& open_key, std::wstring& text, const std::wstring& value_name) {
    DWORD type = 0;
    DWORD size_bytes = 0;
    if (!query_shape(open_key, value_name, type, size_bytes))
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    if (size_bytes % sizeof(wchar_t) != 0)
        return false;
    if (size_bytes == 0) {
        text.clear();
        return true;
    }

    std::vector<wchar_t> buffer(size_bytes / sizeof(wchar_t));
    query_data(open_key, value_name, buffer.data(), size_bytes);
    // The value may have shrunk since the first query, down to nothing or a
    // single byte: then there is no last character to look at.
    const std::size_t count = size_bytes / sizeof(wchar_t);
    if (count == 0 || buffer[count - 1] != L'\0')
        return false;
    text.assign(buffer.data(), count - 1);
    return true;
}

bool read_dword(const key& open_key, int& number, const std::wstring& value_name) {
    DWORD type = 0;
    DWORD size_bytes = 0;
    if (!query_shape(open_key, value_name, type, size_bytes))
        return false;
    if (type != REG_DWORD)
        return false;
    DWORD value = 0;
    if (size_bytes != sizeof value)
        throw_system_error(ERROR_INVALID_DATA);

    // The value may have been rewritten with another size since the first query.
    query_data(open_key, value_name, &value, size_bytes);
    if (size_bytes != sizeof value)
        throw_system_error(ERROR_INVALID_DATA);
    number = static_cast<int>(value);
    return true;
}

bool try_read_dword(const key& open_key, int& number, const std::wstring& value_name) {
    try {
        return read_dword(open_key, number, value_name);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace hm::reg
