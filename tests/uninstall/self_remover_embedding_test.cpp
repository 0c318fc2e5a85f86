// The self-removal program as the uninstaller carries it: resource 260/131,
// which unpacks to exactly the program that the build made.

#include "hm/bzip2.hpp"
#include "hm/res/resource.hpp"
#include "support/files.hpp"
#include "support/helper_program.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(self_remover_embedding, unpacks_to_the_built_program_byte_for_byte) {
    // Looks up the resource in this test program's own module, by integer type 260 and name 131,
    // as a stream over the bytes held in memory.
    hm::imemstream resource = hm::res::resource_stream(MAKEINTRESOURCEW(260), MAKEINTRESOURCEW(131));
    const auto packed = resource.rdbuf()->view();
    ASSERT_GT(packed.size, 0u) << "this program carries no resource 260/131";
    // A bzip2 stream opens with the magic "BZh", followed by a block-size digit.
    EXPECT_EQ(std::string(packed.data, 3), "BZh") << "not a bzip2 stream";

    hm::memstream unpacked = hm::bzip2_decompress(packed.data, packed.size);
    const auto program = unpacked.rdbuf()->view();

    const std::string built = hm_test::read_file(hm_test::helper_program("self_remover.exe"));
    // Sizes are compared with ASSERT first, so the full byte comparison below only runs on equal
    // lengths.
    ASSERT_EQ(program.size, built.size());
    EXPECT_TRUE(std::string(program.data, program.size) == built) << "the unpacked bytes differ";
    // A stored copy no smaller than the program shows that compression did not shrink it.
    EXPECT_LT(packed.size, built.size()) << "stored without compression";
}

}  // namespace
