// The command line as an administrator's script writes it, against what the
// run is then asked to do.

#include "uninstall/options.hpp"

#include "support/case_name.hpp"
#include "support/record.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One row of the table: the arguments as the parser gets them and the fields it must produce.
// not_understood names the first argument it rejected and is empty when it took all of them. An
// empty argument is named as two quote marks.
struct options_case {
    const char* name;
    std::vector<std::wstring> arguments;
    bool quiet;
    bool keep_private;
    bool help;
    std::wstring log_file;
    std::wstring not_understood;
};

// The test framework finds this through the argument's namespace, so a failing row is shown by its
// name and not by the struct's raw bytes.
void PrintTo(const options_case& c, std::ostream* out) { *out << c.name; }

class options_parse : public ::testing::TestWithParam<options_case> {};

// Each field is checked with EXPECT, so one failing row reports every field that differs. The log
// path and the wide strings are compared as UTF-8.
TEST_P(options_parse, gives_what_was_asked) {
    const options_case& c = GetParam();
    const uninstall::options parsed = uninstall::parse_options(c.arguments);
    EXPECT_EQ(parsed.quiet, c.quiet);
    EXPECT_EQ(parsed.keep_private, c.keep_private);
    EXPECT_EQ(parsed.help, c.help);
    EXPECT_EQ(hm_test::utf8(parsed.log_file.wstring()), hm_test::utf8(c.log_file));
    EXPECT_EQ(hm_test::utf8(parsed.not_understood), hm_test::utf8(c.not_understood));
}

// An option starts with a slash or a dash, in any case, and /S counts as /quiet. /log takes its
// file after an equals sign or as the next argument, but not when that argument is empty or is
// itself an option; later options still count. A lone /log, an empty name after the equals sign, a
// second /log and a longer word such as /logfile are not understood.
INSTANTIATE_TEST_SUITE_P(
    command_lines, options_parse,
    ::testing::Values(
        // name, arguments, quiet, keep_private, help, log file, not understood
        options_case{"none", {}, false, false, false, L"", L""},
        options_case{"quiet", {L"/quiet"}, true, false, false, L"", L""},
        options_case{"quiet_any_case_with_dash", {L"-QuIeT"}, true, false, false, L"", L""},
        options_case{"S_short_for_quiet", {L"/S"}, true, false, false, L"", L""},
        options_case{"keep_private", {L"-Keep-Private"}, false, true, false, L"", L""},
        options_case{"help", {L"/?"}, false, false, true, L"", L""},
        options_case{"help_long", {L"-HELP"}, false, false, true, L"", L""},
        options_case{"log_next_argument", {L"/log", L"C:\\Logs\\run log.txt"}, false, false, false,
                     L"C:\\Logs\\run log.txt", L""},
        options_case{"log_after_equals_keeps_the_name_s_case", {L"/LOG=C:\\Logs\\Run.TXT"}, false, false, false,
                     L"C:\\Logs\\Run.TXT", L""},
        options_case{"all_together", {L"/S", L"/keep-private", L"-log", L"u.log"}, true, true, false, L"u.log", L""},
        options_case{"unknown_option_named_and_quiet_still_counts", {L"/verysilent", L"/quiet"}, true, false, false,
                     L"", L"/verysilent"},
        options_case{"first_of_two_unknown_is_named", {L"/a", L"/b"}, false, false, false, L"", L"/a"},
        options_case{"no_option_sign", {L"quiet"}, false, false, false, L"", L"quiet"},
        options_case{"a_lone_slash", {L"/"}, false, false, false, L"", L"/"},
        options_case{"empty_argument", {L""}, false, false, false, L"", L"\"\""},
        options_case{"log_without_file_at_the_end", {L"/quiet", L"/log"}, true, false, false, L"", L"/log"},
        options_case{"log_followed_by_an_option_has_no_file", {L"/log", L"/quiet"}, true, false, false, L"", L"/log"},
        options_case{"log_with_empty_name_after_equals", {L"/log="}, false, false, false, L"", L"/log="},
        options_case{"log_with_empty_next_argument", {L"/log", L""}, false, false, false, L"", L"/log"},
        options_case{"two_logs", {L"/log", L"a.txt", L"/log=b.txt"}, false, false, false, L"a.txt", L"/log=b.txt"},
        options_case{"log_prefix_is_no_log", {L"/logfile", L"x"}, false, false, false, L"", L"/logfile"}),
    hm_test::case_name());

}  // namespace
