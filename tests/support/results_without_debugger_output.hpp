// The test framework's results printed to the output only: it also copies
// every failed or skipped check to the debugger output, which the emulator
// turns into a crash once a test program has started a thread.
#pragma once

namespace hm_test {

// Replaces the framework's result printer with one that prints the same
// text without the copy for the debugger. Call before the tests run.
void print_results_without_debugger_output();

}  // namespace hm_test
