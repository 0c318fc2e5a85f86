// In-memory byte streams: a read/write stream over a buffer that grows as it
// is written, and a read-only stream over bytes that stay where they are.
#pragma once

#include "hm/membuf.hpp"

#include <cstddef>
#include <istream>
#include <memory>
#include <string>

namespace hm {

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class basic_memstream : public std::basic_iostream<CharT, Traits> {
public:
    using membuf_type = basic_membuf<CharT, Traits, Alloc>;

    explicit basic_memstream(std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
        : std::basic_iostream<CharT, Traits>(nullptr), buf(mode) {
        this->init(&buf);
    }

    // The source is left an empty, readable and writable stream with a fresh state.
    basic_memstream(basic_memstream&& other) : basic_memstream(std::ios_base::in | std::ios_base::out) {
        swap(other);
    }

    basic_memstream& operator=(const basic_memstream&) = delete;

    // The stream states and the buffers change places; each stream keeps its own buffer object.
    void swap(basic_memstream& other) {
        if (&other == this)
            return;
        std::basic_iostream<CharT, Traits>::swap(other);
        buf.swap(other.buf);
    }

    membuf_type* rdbuf() const { return const_cast<membuf_type*>(&buf); }

private:
    membuf_type buf;
};

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class basic_imemstream : public std::basic_istream<CharT, Traits> {
public:
    using membuf_type = basic_membuf<CharT, Traits, Alloc>;

    // An empty stream: every read ends at once and the view is (null, 0).
    basic_imemstream() : std::basic_istream<CharT, Traits>(nullptr), buf(std::ios_base::in) { this->init(&buf); }

    // Reads the caller's bytes in place; they must outlive the stream and are
    // never written (out and app are taken out of the mode, ate and trunc kept).
    basic_imemstream(const CharT* data, std::size_t size, std::ios_base::openmode mode = std::ios_base::in)
        : std::basic_istream<CharT, Traits>(nullptr),
          buf((mode | std::ios_base::in) & ~(std::ios_base::out | std::ios_base::app)) {
        buf.set_buffer(const_cast<CharT*>(data), size);
        this->init(&buf);
    }

    // The source is left an empty stream with a fresh state.
    basic_imemstream(basic_imemstream&& other) : basic_imemstream() { swap(other); }

    basic_imemstream& operator=(const basic_imemstream&) = delete;

    void swap(basic_imemstream& other) {
        if (&other == this)
            return;
        std::basic_istream<CharT, Traits>::swap(other);
        buf.swap(other.buf);
    }

    membuf_type* rdbuf() const { return const_cast<membuf_type*>(&buf); }

private:
    membuf_type buf;
};

extern template class basic_memstream<char>;
extern template class basic_imemstream<char>;

using memstream = basic_memstream<char>;
using imemstream = basic_imemstream<char>;

}  // namespace hm
