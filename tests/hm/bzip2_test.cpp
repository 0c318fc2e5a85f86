#include "hm/bzip2.hpp"

#include "support/files.hpp"

#include <boost/iostreams/filter/bzip2.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A binary file of this build and its bzip2 form (several 100 kB blocks),
// both made by the build beside the test programs.
const std::string& payload() {
    static const std::string bytes = hm_test::read_file(hm_test::program_dir() / "payload.bin");
    return bytes;
}

const std::string& compressed_payload() {
    static const std::string bytes = hm_test::read_file(hm_test::program_dir() / "payload.bin.bz2");
    return bytes;
}

std::string content(hm::memstream& stream) {
    const auto view = stream.rdbuf()->view();
    return view.data ? std::string(view.data, view.size) : std::string();
}

TEST(bzip2_decompress, unpacks_to_the_same_bytes_readable_from_the_first) {
    ASSERT_GT(payload().size(), 200000u);
    ASSERT_LT(compressed_payload().size(), payload().size());

    hm::memstream unpacked = hm::bzip2_decompress(compressed_payload().data(), compressed_payload().size());
    ASSERT_TRUE(unpacked.good());
    EXPECT_TRUE(content(unpacked) == payload());
    // The way the content is written to a file: the stream buffer inserted whole.
    std::ostringstream copy;
    copy << unpacked.rdbuf();
    EXPECT_TRUE(copy.str() == payload());
}

TEST(bzip2_decompress, an_empty_compressed_stream_unpacks_to_nothing) {
    // What the bzip2 command makes of an empty file: header, end-of-stream marker, CRC 0.
    const char empty_stream[] = "BZh9\x17\x72\x45\x38\x50\x90\0\0\0\0";
    hm::memstream unpacked = hm::bzip2_decompress(empty_stream, sizeof empty_stream - 1);
    EXPECT_EQ(content(unpacked), "");
    EXPECT_EQ(unpacked.get(), std::char_traits<char>::eof());
}

TEST(bzip2_decompress, input_that_is_not_a_whole_bzip2_stream_throws) {
    const std::string& good = compressed_payload();
    std::string damaged = good;
    damaged[damaged.size() / 2] ^= 0x55;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", "this is plain text, not compressed at all"},
        {"the header alone", good.substr(0, 4)},
        {"cut in the first block", good.substr(0, 1000)},
        {"cut just before the end", good.substr(0, good.size() - 1)},
        {"a damaged byte", damaged},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(hm::bzip2_decompress(c.bytes.data(), c.bytes.size()), boost::iostreams::bzip2_error) << c.name;
    }
}

}  // namespace
