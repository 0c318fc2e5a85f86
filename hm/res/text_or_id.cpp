/*
 * Turns the pointer-or-id into text, loading an id's string into loaded_ so that the returned
 * pointer has storage and a terminating NUL.
 */
#include "hm/res/text_or_id.hpp"

#include "hm/res/string.hpp"

#include <windows.h>

#include <cstdint>

namespace hm::res {

const wchar_t* text_or_id::c_str() {
    if (!text_or_id_)
        return L"";
    if (!IS_INTRESOURCE(text_or_id_))
        return text_or_id_;
    // IS_INTRESOURCE held, so the id fits in 16 bits.
    const auto [data, length] = find_string(static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(text_or_id_)));
    if (data)
        loaded_.assign(data, length);
    else
        loaded_.clear();
    return loaded_.c_str();
}

}  // namespace hm::res
