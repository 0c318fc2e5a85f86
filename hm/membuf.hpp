// A stream buffer over memory: it either grows a heap buffer of its own or
// works over bytes that somebody else owns, and hands its content out in place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ios>
#include <limits>
#include <memory>
#include <streambuf>
#include <string>
#include <utility>

namespace hm {

template <class CharT, class Traits = std::char_traits<CharT>, class Alloc = std::allocator<CharT>>
class basic_membuf : public std::basic_streambuf<CharT, Traits> {
public:
    using char_type = CharT;
    using traits_type = Traits;
    using allocator_type = Alloc;
    using int_type = typename Traits::int_type;
    using pos_type = typename Traits::pos_type;
    using off_type = typename Traits::off_type;

    // The content in place: the membuf's own buffer (valid until the next
    // write or its destruction) or the caller's bytes.
    struct view_type {
        const char_type* data;
        std::size_t size;
    };

    // The allocator is made afresh for every allocation and release, so it
    // must not carry state of its own.
    static_assert(std::allocator_traits<Alloc>::is_always_equal::value, "a stateless allocator");

    // app means nothing to a membuf that never writes, and is dropped without out.
    explicit basic_membuf(std::ios_base::openmode mode_)
        : mode((mode_ & std::ios_base::out) ? mode_ : mode_ & ~std::ios_base::app) {
        set_buffer(nullptr, 0);
    }

    basic_membuf(const basic_membuf&) = delete;
    basic_membuf& operator=(const basic_membuf&) = delete;

    ~basic_membuf() override { free_storage(); }

    // Lays the areas over the caller's buffer, which stays the caller's: a
    // write that outgrows it moves the content to a buffer of the membuf's
    // own and leaves the caller's bytes as they were. For a freshly built membuf only.
    void set_buffer(char_type* data, std::size_t size) {
        const bool trunc = (mode & std::ios_base::trunc) != 0;
        const bool at_end = (mode & (std::ios_base::ate | std::ios_base::app)) != 0 && !trunc;
        high_water = data;
        if (mode & std::ios_base::in) {
            char_type* const end = trunc ? data : data + size;
            const bool read_from_end = (mode & std::ios_base::ate) && !trunc;
            this->setg(data, read_from_end ? end : data, end);
        }
        if (mode & std::ios_base::out) {
            this->setp(data, data + size);
            if (at_end)
                set_pptr(data + size);
        }
        // Opened for writing alone, without ate or app, a buffer counts as
        // empty: writing starts at its first byte.
        if ((mode & (std::ios_base::in | std::ios_base::ate | std::ios_base::app)) && !trunc)
            high_water = data + size;
    }

    view_type view() {
        update_high_water();
        if (this->eback())
            return {this->eback(), static_cast<std::size_t>(this->egptr() - this->eback())};
        if (this->pbase())
            return {this->pbase(), static_cast<std::size_t>(high_water - this->pbase())};
        return {nullptr, 0};
    }

    void swap(basic_membuf& other) {
        if (&other == this)
            return;
        std::basic_streambuf<CharT, Traits>::swap(other);
        std::swap(high_water, other.high_water);
        std::swap(mode, other.mode);
        std::swap(owns_buffer, other.owns_buffer);
    }

protected:
    int_type overflow(int_type c) override {
        if (!(mode & std::ios_base::out))
            return Traits::eof();
        if ((mode & std::ios_base::app) && this->pptr() < high_water)
            set_pptr(high_water);
        if (Traits::eq_int_type(c, Traits::eof()))
            return Traits::not_eof(c);
        if (this->pptr() < this->epptr())
            return put(c);
        if (!grow())
            return Traits::eof();
        return put(c);
    }

    int_type pbackfail(int_type c) override {
        if (!this->gptr() || this->gptr() <= this->eback())
            return Traits::eof();
        if (Traits::eq_int_type(c, Traits::eof()) || Traits::eq(Traits::to_char_type(c), this->gptr()[-1])) {
            this->gbump(-1);
            return Traits::not_eof(c);
        }
        if (!(mode & std::ios_base::out))
            return Traits::eof();
        this->gbump(-1);
        *this->gptr() = Traits::to_char_type(c);
        return c;
    }

    int_type underflow() override {
        if (!this->gptr())
            return Traits::eof();
        update_high_water();
        if (this->gptr() < this->egptr())
            return Traits::to_int_type(*this->gptr());
        return Traits::eof();
    }

    pos_type seekoff(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) override {
        update_high_water();
        return do_seek(off, way, which);
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
        update_high_water();
        if (pos == pos_type(off_type(-1)))
            return pos;
        return do_seek(off_type(pos), std::ios_base::beg, which);
    }

private:
    using alloc_traits = std::allocator_traits<Alloc>;

    static constexpr std::size_t min_growth_chars = 256;
    // Below this size the buffer grows by min_growth_chars, above by half its size.
    static constexpr std::size_t halving_threshold_chars = 2 * min_growth_chars;

    // pbump takes an int, and a buffer may hold more characters than that.
    void set_pptr(char_type* p) {
        this->setp(this->pbase(), this->epptr());
        for (std::ptrdiff_t n = p - this->pbase(); n > 0;) {
            const int step = static_cast<int>(std::min<std::ptrdiff_t>(n, std::numeric_limits<int>::max()));
            this->pbump(step);
            n -= step;
        }
    }

    int_type put(int_type c) {
        *this->pptr() = Traits::to_char_type(c);
        this->pbump(1);
        return c;
    }

    // Growing by half the size keeps appending at amortised constant cost per
    // character; the 256-character floor avoids a run of tiny buffers at the start.
    bool grow() {
        const std::size_t old_size = static_cast<std::size_t>(this->epptr() - this->pbase());
        std::size_t growth = old_size < halving_threshold_chars ? min_growth_chars : old_size / 2;
        while (growth != 0 && old_size > std::numeric_limits<std::size_t>::max() - growth)
            growth /= 2;
        if (growth == 0)
            return false;

        Alloc alloc;
        const std::size_t new_size = old_size + growth;
        char_type* const fresh = alloc_traits::allocate(alloc, new_size);
        char_type* const old = this->pbase();
        const bool reading = (mode & std::ios_base::in) != 0;
        if (old_size == 0) {
            high_water = fresh;
            this->setp(fresh, fresh + new_size);
            // The get area covers the character about to be stored.
            if (reading)
                this->setg(fresh, fresh, fresh + 1);
        } else {
            std::memcpy(fresh, old, old_size * sizeof(char_type));
            const std::ptrdiff_t written = this->pptr() - old;
            high_water = fresh + (high_water - old);
            this->setp(fresh, fresh + new_size);
            set_pptr(fresh + written);
            if (reading)
                this->setg(fresh, fresh + (this->gptr() - this->eback()), this->pptr() + 1);
            if (owns_buffer)
                alloc_traits::deallocate(alloc, old, old_size);
        }
        owns_buffer = true;
        return true;
    }

    // Makes what was written readable and part of the content.
    void update_high_water() {
        if (!this->pptr())
            return;
        if (high_water < this->pptr())
            high_water = this->pptr();
        if (this->gptr() && this->egptr() < high_water)
            this->setg(this->eback(), this->gptr(), high_water);
    }

    pos_type do_seek(off_type off, std::ios_base::seekdir way, std::ios_base::openmode which) {
        const pos_type failed = pos_type(off_type(-1));
        const bool seek_get = (which & std::ios_base::in) && this->gptr();
        const bool seek_put = (which & std::ios_base::out) && this->pptr();
        const bool both = (which & std::ios_base::in) && (which & std::ios_base::out);
        const bool appending = (mode & std::ios_base::app) != 0;

        if (seek_get) {
            const off_type end = this->egptr() - this->eback();
            off_type pos;
            if (way == std::ios_base::beg)
                pos = off;
            else if (way == std::ios_base::cur && !both)
                pos = off + (this->gptr() - this->eback());
            else if (way == std::ios_base::end)
                pos = off + end;
            else
                return failed;
            if (seek_put && appending && pos != high_water - this->pbase())
                return failed;
            if (pos < 0 || pos > end)
                return failed;
            this->setg(this->eback(), this->eback() + pos, this->egptr());
            if (seek_put)
                set_pptr(this->gptr());
            return pos_type(pos);
        }
        if (seek_put) {
            const off_type length = high_water - this->pbase();
            off_type pos;
            if (way == std::ios_base::beg)
                pos = off;
            else if (way == std::ios_base::cur && !both)
                pos = off + (this->pptr() - this->pbase());
            else if (way == std::ios_base::end)
                pos = off + length;
            else
                return failed;
            if (pos < 0 || pos > length)
                return failed;
            // Appending writes at the end whatever the seek: only the end is a position to go to.
            if (appending)
                return pos == length ? pos_type(pos) : failed;
            set_pptr(this->pbase() + pos);
            return pos_type(pos);
        }
        return failed;
    }

    void free_storage() {
        if (owns_buffer) {
            Alloc alloc;
            if (this->pbase())
                alloc_traits::deallocate(alloc, this->pbase(), static_cast<std::size_t>(this->epptr() - this->pbase()));
            else if (this->eback())
                alloc_traits::deallocate(alloc, this->eback(), static_cast<std::size_t>(this->egptr() - this->eback()));
        }
        this->setg(nullptr, nullptr, nullptr);
        this->setp(nullptr, nullptr);
        high_water = nullptr;
        owns_buffer = false;
    }

    // End of the content written so far, which runs from the buffer's start.
    char_type* high_water = nullptr;
    std::ios_base::openmode mode;
    bool owns_buffer = false;
};

template <class CharT, class Traits, class Alloc>
void swap(basic_membuf<CharT, Traits, Alloc>& a, basic_membuf<CharT, Traits, Alloc>& b) {
    a.swap(b);
}

extern template class basic_membuf<char>;

using membuf = basic_membuf<char>;

}  // namespace hm
