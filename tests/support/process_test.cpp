// A program that the tests' support cannot start fails the test with the
// program's name and the system's error, whichever call started it.

#include "support/case_name.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>

namespace {

using hm_test::rights;
using testing::EndsWith;
using testing::HasSubstr;

struct start_case {
    const char* name;
    rights access;
};

void PrintTo(const start_case& c, std::ostream* out) { *out << c.name; }

// Each starts through its own system call: CreateProcessW, CreateProcessAsUserW.
const start_case start_cases[] = {
    {"as it is", rights::same},
    {"without administrators", rights::without_administrators},
};

class failed_start : public testing::TestWithParam<start_case> {};

TEST_P(failed_start, names_the_program_and_the_error) {
    try {
        hm_test::child_process(hm_test::helper_program(L"no_such_program.exe"), L"", GetParam().access);
        ADD_FAILURE() << "a program that does not exist started";
    } catch (const std::runtime_error& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("no_such_program.exe"));
        EXPECT_THAT(failure.what(), EndsWith("failed with error " + std::to_string(ERROR_FILE_NOT_FOUND)));
    }
}

INSTANTIATE_TEST_SUITE_P(table, failed_start, testing::ValuesIn(start_cases), hm_test::case_name{});

}  // namespace
