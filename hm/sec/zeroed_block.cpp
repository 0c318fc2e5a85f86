/*
 * Holds one calloc block, zero-filled and freed in the destructor; a size of zero may yield null
 * and throw.
 */
#include "hm/sec/zeroed_block.hpp"

#include "hm/sec/hresult.hpp"

#include <cstdlib>

namespace hm::sec {

zeroed_block::zeroed_block(std::size_t size_bytes) : data_(std::calloc(1, size_bytes)) {
    if (!data_)
        throw e_outofmemory;
}

zeroed_block::~zeroed_block() {
    std::free(data_);
}

}  // namespace hm::sec
