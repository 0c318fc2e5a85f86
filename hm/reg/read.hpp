// Reading string and DWORD values of an open registry key. A missing value or
// one of another type answers false; every other failure of the system throws
// std::system_error. The output is written only when the answer is true, so a
// caller's preset stays on false.
#pragma once

#include "hm/reg/key.hpp"

#include <string>

namespace hm::reg {

// REG_SZ or REG_EXPAND_SZ, the latter as stored, without expanding references.
// A text with an odd byte count or without its terminating NUL answers false;
// characters after an embedded NUL are kept.
bool read_string(const key& open_key, std::wstring& text, const std::wstring& value_name);

// REG_DWORD; one of any size other than 4 bytes throws ERROR_INVALID_DATA.
bool read_dword(const key& open_key, int& number, const std::wstring& value_name);

// read_dword for optional values: any std::exception answers false.
bool try_read_dword(const key& open_key, int& number, const std::wstring& value_name);

}  // namespace hm::reg
