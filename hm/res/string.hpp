// The executable's string tables, read in place: found in the module of the
// current UI language first and in the executable second.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace hm::res {

// The 16-bit length word of string `id` in the module's RT_STRING block
// id / 16 + 1, followed by that many UTF-16 units; null when the block or
// the entry is missing, or when the entry runs past the end of its block.
const std::uint16_t* find_string_entry(HMODULE module, std::uint16_t id);

// The text of string `id`, neither copied nor terminated, valid while its
// module stays loaded; (null, 0) when missing. An empty entry gives length 0.
std::pair<const wchar_t*, std::size_t> find_string(std::uint16_t id);

// A copy of string `id`; empty for id 0, a missing string or an empty one.
std::wstring load_string(std::uint16_t id);

}  // namespace hm::res
