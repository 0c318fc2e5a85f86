// A zero-filled block of memory for the variable-length security structures
// (access lists, descriptors), freed by its owner.
#pragma once

#include <cstddef>

namespace hm::sec {

class zeroed_block {
public:
    // No memory throws (long)E_OUTOFMEMORY, this namespace's convention.
    explicit zeroed_block(std::size_t size_bytes);
    zeroed_block(const zeroed_block&) = delete;
    zeroed_block& operator=(const zeroed_block&) = delete;
    ~zeroed_block();

    void* get() const { return data_; }

private:
    void* data_;
};

}  // namespace hm::sec
