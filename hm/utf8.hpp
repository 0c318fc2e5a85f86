// UTF-16 to UTF-8 encoding, for exception texts that must travel through
// std::exception::what().
#pragma once

#include <string>

namespace hm {

// Converts [first, last). Unpaired surrogates carry no character and are
// dropped; everything else converts.
std::string to_utf8(const wchar_t* first, const wchar_t* last);

}  // namespace hm
