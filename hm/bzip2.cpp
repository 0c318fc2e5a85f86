#include "hm/bzip2.hpp"

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

namespace hm {

namespace {

constexpr std::streamsize copy_buffer_bytes = 4096;

}  // namespace

memstream bzip2_decompress(const char* data, std::size_t size) {
    memstream unpacked(std::ios_base::in | std::ios_base::out);
    boost::iostreams::filtering_ostream unpacking;
    unpacking.push(boost::iostreams::bzip2_decompressor());
    unpacking.push(unpacked);
    // copy closes the chain at the end, which makes the decompressor check
    // that the compressed stream was complete: input cut short throws here.
    boost::iostreams::copy(boost::iostreams::array_source(data, size), unpacking, copy_buffer_bytes);
    return unpacked;
}

}  // namespace hm
