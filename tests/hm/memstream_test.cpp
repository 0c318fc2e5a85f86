/*
 * Tests the in-memory stream buffer and its streams: buffer growth, writing over and past a
 * caller's buffer, views, seeks, put-back, moves and swaps. A recording allocator logs the size of
 * every allocation and release into one process-wide log, which the recorded fixture empties
 * before each test, so a test can compare the exact sequence of buffer sizes and check that every
 * buffer it allocated was released. Seeks and put-back are table-driven: each row builds a fresh
 * stream in a known state, performs one operation, then checks the result and where the get and
 * put positions stand afterwards.
 */
#include "hm/memstream.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <ios>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using std::ios_base;

// Every allocation and release of the streams under test, so that the growth
// steps, the release of each replaced buffer and the caller's bytes being
// left alone can be seen.
struct allocation_log {
    std::vector<std::size_t> allocated;
    std::vector<std::size_t> freed;
    std::set<const void*> live;
    std::vector<const void*> foreign_frees;  // released but never allocated here
};

// A function-local static, so every allocator instance of any element type writes to the same log,
// and the log exists before the first allocation.
allocation_log& allocations() {
    static allocation_log log;
    return log;
}

template <class T>
struct recording_allocator {
    using value_type = T;
    recording_allocator() = default;
    template <class U>
    recording_allocator(const recording_allocator<U>&) {}

    T* allocate(std::size_t n) {
        T* p = std::allocator<T>().allocate(n);
        allocations().allocated.push_back(n);
        allocations().live.insert(p);
        return p;
    }
    void deallocate(T* p, std::size_t n) {
        // A pointer this log never handed out is recorded as foreign and not passed to
        // std::allocator, so a stream releasing a caller's buffer shows up in foreign_frees
        // instead of corrupting the heap; the size is recorded in freed either way.
        if (allocations().live.erase(p) == 0)
            allocations().foreign_frees.push_back(p);
        else
            std::allocator<T>().deallocate(p, n);
        allocations().freed.push_back(n);
    }
};

// All instances compare equal, so memory allocated through one instance may be released through
// another, which a moved buffer needs.
template <class T, class U>
bool operator==(const recording_allocator<T>&, const recording_allocator<U>&) { return true; }
template <class T, class U>
bool operator!=(const recording_allocator<T>&, const recording_allocator<U>&) { return false; }

using recorded_membuf = hm::basic_membuf<char, std::char_traits<char>, recording_allocator<char>>;
using recorded_memstream = hm::basic_memstream<char, std::char_traits<char>, recording_allocator<char>>;

class recorded : public ::testing::Test {
protected:
    // Replaces the log with an empty one so that each test sees only its own allocations.
    void SetUp() override { allocations() = {}; }
};

template <class Membuf>
std::string content(Membuf& buf) {
    const auto view = buf.view();
    // A buffer that never allocated has null data; that case becomes an empty string instead of
    // being passed to the string constructor.
    return view.data ? std::string(view.data, view.size) : std::string();
}

std::string rest_of(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

char pattern_byte(std::size_t i) {
    // Cycles a to z by position, so a byte copied to the wrong offset during growth changes the
    // compared text.
    return static_cast<char>('a' + i % 26);
}

TEST_F(recorded, written_byte_by_byte_the_buffer_grows_by_half_but_never_less_than_256) {
    struct step {
        std::size_t bytes_written;
        std::vector<std::size_t> buffers;
    };
    // Each new size is the old size plus the larger of half the old size and 256. The 257th byte
    // overflows 256 and gives 256 + max(128, 256) = 512; the 513th gives 512 + 256 = 768; the
    // 769th gives 768 + 384 = 1152. When the 5833rd byte arrives, 5832 is full and 5832 * 1.5 =
    // 8748.
    const step steps[] = {
        {1, {256}},
        {256, {256}},
        {257, {256, 512}},
        {513, {256, 512, 768}},
        {769, {256, 512, 768, 1152}},
        {1153, {256, 512, 768, 1152, 1728}},
        {5833, {256, 512, 768, 1152, 1728, 2592, 3888, 5832, 8748}},
    };
    {
        recorded_memstream stream;
        std::string expected;
        for (const step& s : steps) {
            while (expected.size() < s.bytes_written) {
                expected += pattern_byte(expected.size());
                stream.put(expected.back());
            }
            // Checked after every step, so an extra reallocation between two steps would show
            // here.
            EXPECT_EQ(allocations().allocated, s.buffers) << "after " << s.bytes_written << " bytes";
            // Each replaced buffer went back whole.
            EXPECT_EQ(allocations().freed,
                      std::vector<std::size_t>(s.buffers.begin(), s.buffers.end() - 1));
        }
        ASSERT_TRUE(stream.good());
        EXPECT_EQ(content(*stream.rdbuf()), expected);
        EXPECT_EQ(rest_of(stream), expected);
    }
    // Destroying the stream released its last buffer and nothing it released came from outside the
    // log.
    EXPECT_TRUE(allocations().live.empty());
    EXPECT_TRUE(allocations().foreign_frees.empty());
}

TEST_F(recorded, a_full_buffer_of_the_callers_is_left_as_it_was_and_never_freed) {
    char caller[8] = {'0', '1', '2', '3', '4', '5', '6', '7'};
    {
        recorded_membuf buf(ios_base::in | ios_base::out);
        buf.set_buffer(caller, sizeof caller);
        // Opened in | out, the caller's bytes are the content; writing starts over them.
        EXPECT_EQ(content(buf), "01234567");
        EXPECT_EQ(buf.sputn("abcdef", 6), 6);
        EXPECT_TRUE(allocations().allocated.empty());
        EXPECT_EQ(buf.sputn("ghijkl", 6), 6);
        // The eight caller bytes were full after "gh", so the ninth byte grew the buffer to 8 +
        // max(4, 256) = 264 and copied the content into it.
        EXPECT_EQ(allocations().allocated, std::vector<std::size_t>{8 + 256});
        EXPECT_EQ(buf.sputn("mnop", 4), 4);
        EXPECT_EQ(content(buf), "abcdefghijklmnop");
        // "gh" went into the caller's last two bytes before the buffer was replaced; nothing after
        // the replacement touches them.
        EXPECT_EQ(std::string(caller, sizeof caller), "abcdefgh");
        // The content is readable in its new place, from where reading stood.
        EXPECT_EQ(buf.sgetc(), 'a');
    }
    EXPECT_EQ(std::string(caller, sizeof caller), "abcdefgh");
    EXPECT_EQ(allocations().freed, std::vector<std::size_t>{8 + 256});
    EXPECT_TRUE(allocations().foreign_frees.empty());
    EXPECT_TRUE(allocations().live.empty());
}

TEST(membuf, a_buffer_opened_for_writing_alone_counts_as_empty) {
    char caller[4] = {'w', 'x', 'y', 'z'};
    // Opened for writing only, the caller's bytes are not content, so writing starts at their
    // first byte: "ab" overwrites "wx" and "yz" remain.
    hm::membuf buf(ios_base::out);
    buf.set_buffer(caller, sizeof caller);
    EXPECT_EQ(content(buf), "");
    EXPECT_EQ(buf.sputn("ab", 2), 2);
    EXPECT_EQ(content(buf), "ab");
    EXPECT_EQ(std::string(caller, sizeof caller), "abyz");
    // Nothing to read without a get area.
    EXPECT_EQ(buf.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(buf.sbumpc(), std::char_traits<char>::eof());
}

TEST(memstream, what_was_written_is_readable_without_a_seek) {
    hm::memstream stream;
    stream << "abc";
    // rest_of reads until end of file, which sets the stream's eofbit and failbit; the clear()
    // calls after it are needed, or the next insertion would do nothing.
    EXPECT_EQ(rest_of(stream), "abc");
    stream.clear();
    stream << "de";
    EXPECT_EQ(rest_of(stream), "de");
    stream.clear();
    // Past the first buffer too, and then starting over from the first byte.
    const std::string long_text(1000, 'q');
    stream << long_text;
    EXPECT_EQ(rest_of(stream), long_text);
    stream.clear();
    stream.seekg(0);
    EXPECT_EQ(rest_of(stream), "abcde" + long_text);
}

TEST(memstream, the_view_shows_the_content_in_place) {
    hm::memstream never_written;
    // With no buffer allocated, the view has null data and size 0.
    const auto empty = never_written.rdbuf()->view();
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.size, 0u);

    hm::memstream written;
    written << "content";
    char c = 0;
    written.get(c);
    // Reading one byte does not shrink the view; it covers the whole content, not only what is
    // left to read.
    const auto view = written.rdbuf()->view();
    EXPECT_EQ(std::string(view.data, view.size), "content");

    const char bytes[] = "in place";
    hm::imemstream reader(bytes, 8);
    reader.get(c);
    reader.get(c);
    const auto read_view = reader.rdbuf()->view();
    // The reader's view points at the caller's own bytes, so it was built without a copy.
    EXPECT_EQ(read_view.data, bytes);
    EXPECT_EQ(read_view.size, 8u);
}

// The seeks, each from a stream in a known state; the positions afterwards show
// that a refused seek moved nothing.
enum class start {
    written,        // in | out, "hello" written, nothing read
    never_written,  // in | out, no buffer yet
    appending,      // in | out | app, "hello" written, nothing read
    read_only,      // imemstream over "hello"
};

// A result of -1 means the seek was refused; the position after the seek is then read back as
// evidence that nothing moved.
struct seek_case {
    const char* name;
    start from;
    bool by_position;  // seekpos(off) instead of seekoff(off, way)
    std::streamoff off;
    ios_base::seekdir way;
    ios_base::openmode which;
    std::streamoff result;
    std::streamoff get_after;  // -1: no get area
    std::streamoff put_after;  // -1: no put area
};

constexpr auto in = ios_base::in;
constexpr auto out = ios_base::out;
constexpr auto in_out = ios_base::in | ios_base::out;
constexpr auto beg = ios_base::beg;
constexpr auto cur = ios_base::cur;
constexpr auto end = ios_base::end;

// For example, "both sides from the end" moves both positions to 5 - 5 = 0. "Past the end for
// reading" asks for 5 + 1 = 6, beyond the content, so it returns -1 and leaves get at 0 and put at
// 5. When appending, the put side may only stand at the end, so only seeks that land it on 5
// succeed.
const seek_case seek_cases[] = {
    {"cur with both sides", start::written, false, 0, cur, in_out, -1, 0, 5},
    {"end for writing gives the length", start::written, false, 0, end, out, 5, 0, 5},
    {"end for reading gives the length", start::written, false, 0, end, in, 5, 5, 5},
    {"past the end for reading", start::written, false, 1, end, in, -1, 0, 5},
    {"before the start", start::written, false, -1, beg, in, -1, 0, 5},
    {"both sides to one place", start::written, false, 2, beg, in_out, 2, 2, 2},
    {"both sides from the end", start::written, false, -5, end, in_out, 0, 0, 0},
    {"put back into the content", start::written, false, -2, cur, out, 3, 0, 3},
    {"put past the content", start::written, false, 6, beg, out, -1, 0, 5},
    {"position -1 moves nothing", start::written, true, -1, beg, in_out, -1, 0, 5},
    {"position 4 for reading", start::written, true, 4, beg, in, 4, 4, 5},
    {"never written, beg", start::never_written, false, 0, beg, in_out, -1, -1, -1},
    {"never written, end for reading", start::never_written, false, 0, end, in, -1, -1, -1},
    {"never written, end for writing", start::never_written, false, 0, end, out, -1, -1, -1},
    {"appending, put before the end", start::appending, false, 2, beg, out, -1, 0, 5},
    {"appending, put to the end stays", start::appending, false, 0, end, out, 5, 0, 5},
    {"appending, both before the end", start::appending, false, 0, beg, in_out, -1, 0, 5},
    {"appending, both to the end", start::appending, false, 5, beg, in_out, 5, 5, 5},
    {"appending, reading moves freely", start::appending, false, 2, beg, in, 2, 2, 5},
    {"read only, no put side", start::read_only, false, 0, beg, out, -1, 0, -1},
    {"read only, from the end", start::read_only, false, -1, end, in, 4, 4, -1},
};

// A seek by zero from the current position reports where one side stands without moving it, and -1
// when that side has no area.
std::streamoff position(std::streambuf& buf, ios_base::openmode which) {
    return buf.pubseekoff(0, cur, which);
}

TEST(membuf, seeks) {
    const char hello[] = "hello";
    for (const seek_case& c : seek_cases) {
        SCOPED_TRACE(c.name);
        // Both streams are built on every pass, so each case starts untouched; the reader serves
        // only the read-only rows.
        hm::memstream stream(c.from == start::appending ? in_out | ios_base::app : in_out);
        hm::imemstream reader(hello, 5);
        std::streambuf* buf = stream.rdbuf();
        if (c.from == start::read_only)
            buf = reader.rdbuf();
        else if (c.from != start::never_written)
            stream << hello;

        const std::streamoff result = c.by_position ? std::streamoff(buf->pubseekpos(c.off, c.which))
                                                    : std::streamoff(buf->pubseekoff(c.off, c.way, c.which));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(position(*buf, in), c.get_after);
        EXPECT_EQ(position(*buf, out), c.put_after);
    }
}

TEST(membuf, appending_writes_at_the_end_wherever_reading_stands) {
    hm::memstream stream(in_out | ios_base::app);
    stream << "hello";
    stream.seekg(1);
    // With app, the write lands at the end even though reading was moved to 1, and reading then
    // continues from 1, so the next byte is 'e'.
    stream << "!";
    char c = 0;
    stream.get(c);
    EXPECT_EQ(c, 'e');
    EXPECT_EQ(content(*stream.rdbuf()), "hello!");
}

struct putback_case {
    const char* name;
    bool writable;
    int bytes_read;
    int put_back;  // eof: sungetc
    int result;
    const char* content_after;
    int next_read;
};

constexpr int eof = std::char_traits<char>::eof();

// A read-only buffer accepts put-back only of the byte that was already there; a writable one
// overwrites it, as "axc" shows after two reads. At the start there is no room to back up in
// either case, so the result is eof.
const putback_case putback_cases[] = {
    {"read only, the same byte", false, 1, 'a', 'a', "abc", 'a'},
    {"read only, another byte", false, 1, 'x', eof, "abc", 'b'},
    {"read only, unget", false, 2, eof, 'b', "abc", 'b'},
    {"read only, at the start", false, 0, 'a', eof, "abc", 'a'},
    {"read only, unget at the start", false, 0, eof, eof, "abc", 'a'},
    {"writable, another byte", true, 2, 'x', 'x', "axc", 'x'},
    {"writable, at the start", true, 0, 'x', eof, "abc", 'a'},
};

TEST(membuf, put_back) {
    for (const putback_case& c : putback_cases) {
        SCOPED_TRACE(c.name);
        hm::imemstream reader("abc", 3);
        hm::memstream stream;
        stream << "abc";
        // The same buffer is reached twice: through the standard interface to read and put back,
        // and as a membuf to take its view.
        std::streambuf& buf = c.writable ? static_cast<std::streambuf&>(*stream.rdbuf()) : *reader.rdbuf();
        hm::membuf& mem = c.writable ? *stream.rdbuf() : *reader.rdbuf();
        for (int i = 0; i < c.bytes_read; ++i)
            buf.sbumpc();
        const int result = c.put_back == eof ? buf.sungetc() : buf.sputbackc(static_cast<char>(c.put_back));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(content(mem), c.content_after);
        EXPECT_EQ(buf.sgetc(), c.next_read);
    }
}

TEST(imemstream, never_writes_the_callers_bytes) {
    const char bytes[] = "abc";
    // Even with out and app requested, the reader refuses to write and to seek its put side, and
    // its bytes stay "abc".
    hm::imemstream reader(bytes, 3, in_out | ios_base::app);
    EXPECT_EQ(reader.rdbuf()->sputc('x'), eof);
    EXPECT_EQ(reader.rdbuf()->pubseekoff(0, beg, out), std::streampos(-1));
    EXPECT_EQ(rest_of(reader), "abc");
}

TEST(imemstream, opened_at_the_end_reads_after_a_seek_back_and_truncated_is_empty) {
    const char bytes[] = "abc";
    hm::imemstream at_end(bytes, 3, in | ios_base::ate);
    // Opened with ate, reading starts at the end, so nothing can be read until a seek back.
    EXPECT_EQ(at_end.rdbuf()->sgetc(), eof);
    at_end.seekg(0);
    EXPECT_EQ(rest_of(at_end), "abc");

    hm::imemstream truncated(bytes, 3, in | ios_base::trunc);
    EXPECT_EQ(rest_of(truncated), "");
    EXPECT_EQ(truncated.rdbuf()->view().size, 0u);
    truncated.clear();
    // After trunc the content has length 0, so a seek to 1 fails; clear() first removes the eof
    // state left by rest_of, so only the seek can fail.
    EXPECT_FALSE(truncated.seekg(1));

    hm::imemstream empty;
    EXPECT_EQ(empty.get(), eof);
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.rdbuf()->view().data, nullptr);
}

TEST(memstream, a_moved_from_stream_is_empty_readable_and_writable_with_a_fresh_state) {
    hm::memstream source;
    source << "payload";
    source.precision(3);
    source.setf(ios_base::hex, ios_base::basefield);
    source.get();
    source.setstate(ios_base::eofbit);

    // The target takes over the content, the formatting, the stream state and the read position,
    // which stands after the 'p' read above.
    hm::memstream target(std::move(source));
    EXPECT_EQ(content(*target.rdbuf()), "payload");
    EXPECT_EQ(target.precision(), 3);
    EXPECT_EQ(target.flags() & ios_base::basefield, ios_base::hex);
    EXPECT_TRUE(target.eof());
    target.clear();
    // Reading goes on where the source stood.
    EXPECT_EQ(rest_of(target), "ayload");

    // The source is left with default formatting (precision 6, decimal), a good state and no
    // buffer, and can still be written and read.
    EXPECT_TRUE(source.good());
    EXPECT_EQ(source.precision(), 6);
    EXPECT_EQ(source.flags() & ios_base::basefield, ios_base::dec);
    EXPECT_EQ(source.rdbuf()->view().data, nullptr);
    EXPECT_EQ(source.rdbuf()->view().size, 0u);
    EXPECT_EQ(source.get(), eof);
    source.clear();
    source << "again";
    EXPECT_EQ(rest_of(source), "again");
    // Each stream still reads through its own buffer object.
    EXPECT_EQ(static_cast<std::iostream&>(source).rdbuf(), source.rdbuf());
    EXPECT_EQ(static_cast<std::iostream&>(target).rdbuf(), target.rdbuf());
}

TEST_F(recorded, moving_hands_the_buffer_over_without_copying_it) {
    {
        recorded_memstream source;
        source << std::string(300, 'm');
        const char* const bytes = source.rdbuf()->view().data;
        recorded_memstream target(std::move(source));
        EXPECT_EQ(target.rdbuf()->view().data, bytes);
        // Writing 300 bytes grew 256 to 512; the move added no allocation and the target shows the
        // same bytes at the same address.
        EXPECT_EQ(allocations().allocated, (std::vector<std::size_t>{256, 512}));
    }
    EXPECT_TRUE(allocations().live.empty());
}

TEST(imemstream, a_moved_from_reader_is_empty) {
    const char bytes[] = "abcd";
    hm::imemstream source(bytes, 4);
    source.get();
    hm::imemstream target(std::move(source));
    EXPECT_EQ(rest_of(target), "bcd");
    EXPECT_EQ(target.rdbuf()->view().data, bytes);
    EXPECT_EQ(source.rdbuf()->view().data, nullptr);
    EXPECT_EQ(source.get(), eof);
}

TEST(memstream, swapping_with_itself_changes_nothing) {
    hm::memstream stream;
    stream << "same";
    // Swapping a stream with itself leaves its content and its read position unchanged.
    stream.swap(stream);
    EXPECT_EQ(rest_of(stream), "same");
}

}  // namespace
