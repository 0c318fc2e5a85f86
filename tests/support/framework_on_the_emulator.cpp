// The test framework's own threads and debugger output arranged, before any
// test runs, around the emulator's fault with threads
// (wine::breaks_older_threads_in_exceptions), which they would otherwise trip
// in test programs whose cases pass. Linked whole into every test program:
// nothing calls it by name.

#include "support/wine.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace hm_test {
namespace {

// Everything goes to the framework's own printer, but for a check's result,
// which is printed here as that printer prints it, less the debugger's copy.
class printer_without_debugger_output : public testing::TestEventListener {
public:
    explicit printer_without_debugger_output(testing::TestEventListener* printer) : printer_(printer) {}

    void OnTestProgramStart(const testing::UnitTest& unit_test) override { printer_->OnTestProgramStart(unit_test); }
    void OnTestIterationStart(const testing::UnitTest& unit_test, int iteration) override {
        printer_->OnTestIterationStart(unit_test, iteration);
    }
    void OnEnvironmentsSetUpStart(const testing::UnitTest& unit_test) override {
        printer_->OnEnvironmentsSetUpStart(unit_test);
    }
    void OnEnvironmentsSetUpEnd(const testing::UnitTest& unit_test) override {
        printer_->OnEnvironmentsSetUpEnd(unit_test);
    }
    void OnTestSuiteStart(const testing::TestSuite& suite) override { printer_->OnTestSuiteStart(suite); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseStart(const testing::TestCase& suite) override { printer_->OnTestCaseStart(suite); }
#endif
    void OnTestStart(const testing::TestInfo& test) override { printer_->OnTestStart(test); }
    void OnTestDisabled(const testing::TestInfo& test) override { printer_->OnTestDisabled(test); }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.type() == testing::TestPartResult::kSuccess)
            return;
        const char* const kind = result.type() == testing::TestPartResult::kSkip ? "Skipped" : "Failure";
        std::printf("%s %s\n%s\n", testing::internal::FormatFileLocation(result.file_name(), result.line_number()).c_str(),
                    kind, result.message());
        std::fflush(stdout);
    }
    void OnTestEnd(const testing::TestInfo& test) override { printer_->OnTestEnd(test); }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override { printer_->OnTestSuiteEnd(suite); }
#ifndef GTEST_REMOVE_LEGACY_TEST_CASEAPI_
    void OnTestCaseEnd(const testing::TestCase& suite) override { printer_->OnTestCaseEnd(suite); }
#endif
    void OnEnvironmentsTearDownStart(const testing::UnitTest& unit_test) override {
        printer_->OnEnvironmentsTearDownStart(unit_test);
    }
    void OnEnvironmentsTearDownEnd(const testing::UnitTest& unit_test) override {
        printer_->OnEnvironmentsTearDownEnd(unit_test);
    }
    void OnTestIterationEnd(const testing::UnitTest& unit_test, int iteration) override {
        printer_->OnTestIterationEnd(unit_test, iteration);
    }
    void OnTestProgramEnd(const testing::UnitTest& unit_test) override { printer_->OnTestProgramEnd(unit_test); }

private:
    std::unique_ptr<testing::TestEventListener> printer_;
};

// The framework then prints every result without its copy for the
// debugger, whose exception would crash a program that has started a
// thread; and it has started the watcher of this thread's SCOPED_TRACE,
// which it starts suspended: started along with a test's own thread, it
// crashed dialogs_test and hung message_box_test now and then.
void arrange_framework() {
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    if (testing::TestEventListener* const printer = listeners.default_result_printer()) {
        // Released, the framework's printer is ours to delete, and the one
        // appended the framework's.
        listeners.Release(printer);
        listeners.Append(new printer_without_debugger_output(printer));
    }
    // The framework starts the watcher with this thread's first trace.
    const testing::ScopedTrace first_trace(__FILE__, __LINE__, "");
}

const bool framework_arranged = [] {
    if (wine::breaks_older_threads_in_exceptions())
        arrange_framework();
    return true;
}();

}  // namespace

}  // namespace hm_test
