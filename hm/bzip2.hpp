// Unpacking of bzip2-compressed bytes into memory.
#pragma once

#include "hm/memstream.hpp"

#include <cstddef>

namespace hm {

// The unpacked bytes of [data, data + size), readable from the first byte.
// Damaged, truncated or empty input and bytes that are not bzip2 throw
// boost::iostreams::bzip2_error (a std::exception); nothing partial is returned.
memstream bzip2_decompress(const char* data, std::size_t size);

}  // namespace hm
