// Whether a test narrows a check for the emulator must follow what really
// runs the test program: a wrong answer would excuse a fault of the 32-bit
// build on a real processor, or fail the tests on the emulator.

#include "support/wine.hpp"

#include <gtest/gtest.h>

namespace {

TEST(emulated, agrees_with_the_host_program_that_runs_this_process) {
    // A host program that this process starts is its Unix child; the kernel
    // names the program behind its parent: qemu's, or Wine's own loader.
    const int status = hm_test::wine::run_host_program(
        {"sh", "-c", "case $(readlink /proc/$PPID/exe) in */qemu-*) exit 10 ;; ?*) exit 20 ;; esac; exit 1"});
    ASSERT_TRUE(status == 10 || status == 20) << "the host's sh exited with " << status;
    EXPECT_EQ(hm_test::wine::emulated(), status == 10);
}

// On the emulator a skipped or failed check would crash a test program that
// has started a thread, through the framework's copy for the debugger.
TEST(emulated, results_are_printed_without_debugger_output_only_there) {
    const testing::TestEventListener* const framework_printer =
        testing::UnitTest::GetInstance()->listeners().default_result_printer();
    EXPECT_EQ(framework_printer == nullptr, hm_test::wine::breaks_older_threads_in_exceptions());
}

}  // namespace
