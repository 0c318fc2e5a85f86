// The uninstaller and its self-removal program as built, seen from outside:
// each restricts its DLL search and asks for redirection trust before its own
// code loads a library or touches a file. A whole uninstall runs with Wine's
// relay trace on, which logs every call that a program makes into a system
// library, with the address it returns to; and its module trace, which says
// where each program was loaded, so that the calls of the program's own code
// can be told from those of the libraries. Wine writes both to the standard
// error of the loader that started this test, which every program started
// from here inherits: this test runs with that in a file (HM_TEST_STDERR, in
// its working folder) and reads it.

#include "support/demo_product.hpp"
#include "support/running_uninstaller.hpp"
#include "support/temp_dir.hpp"
#include "support/wine.hpp"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

// The process on every line, where each program was loaded, and every call
// into a system library.
const wchar_t trace_channels[] = L"+pid,+loaddll,+relay";

// One call that a program's own code made: "KERNEL32.CreateFileW" and its
// arguments as the relay printed them.
struct traced_call {
    std::string function;
    std::string arguments;

    // The name without its library.
    std::string name() const { return function.substr(function.find('.') + 1); }
};

// The guards, as the trace names the calls that set them up.
const std::string dll_search_call = "SetDefaultDllDirectories";
const std::string redirection_trust_call = "SetProcessMitigationPolicy";

// Calls that open, create, change, list, delete or load a file by its path,
// or start a program from one: what a link on a path could redirect, and
// what a library planted where the search looks could answer.
bool is_file_operation(const traced_call& call) {
    static const std::regex names(
        "(Nt|Zw)?(CreateFile|OpenFile|ReOpenFile|DeleteFile|RemoveDirectory|CreateDirectory|MoveFile|CopyFile|"
        "ReplaceFile|CreateHardLink|CreateSymbolicLink|GetFileAttributes|SetFileAttributes|QueryAttributesFile|"
        "QueryFullAttributesFile|FindFirstFile|GetShortPathName|GetLongPathName|GetFileVersionInfo|SearchPath|"
        "LoadLibrary|LoadPackagedLibrary|CreateProcess|ShellExecute|PathFileExists|PathIsDirectory|"
        "GetPrivateProfile|WritePrivateProfile).*|_w?(f|s)?open|_w?stat(64)?(i64)?|_w?access|_w?unlink|_w?remove|"
        "_w?rename|_w?mkdir|_w?rmdir|_w?findfirst.*");
    return std::regex_match(call.name(), names);
}

struct traced_program {
    std::string path;  // as the loader named it
    std::uint64_t base = 0;
    std::uint64_t next_module = UINT64_MAX;  // the lowest library above it: the end of its code
    // Every call up to the one that set the later of the two guards up; of
    // the hundreds of thousands after it only the file operations are
    // counted, so that the test holds little more than the trace's start.
    std::vector<traced_call> calls;
    std::size_t file_operations_after_guards = 0;
    bool dll_search_seen = false;
    bool redirection_trust_seen = false;

    void add(traced_call call) {
        if (dll_search_seen && redirection_trust_seen) {
            if (is_file_operation(call))
                ++file_operations_after_guards;
            return;
        }
        const std::string name = call.name();
        dll_search_seen = dll_search_seen || name == dll_search_call;
        redirection_trust_seen = redirection_trust_seen || name == redirection_trust_call;
        calls.push_back(std::move(call));
    }
};

std::string unescaped(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
        result += text[i] == '\\' && i + 1 < text.size() ? text[++i] : text[i];
    return result;
}

// Every process of the trace by its id, with the calls of its program's own
// code in order. A line reads "<pid>:<tid>:<what>"; the first module that a
// process loads is its program.
std::map<std::string, traced_program> read_trace(const fs::path& file) {
    static const std::regex loaded(R"re(trace:loaddll:build_module Loaded L"(.*)" at ([0-9A-Fa-f]+): )re");
    std::map<std::string, traced_program> programs;
    std::ifstream lines(file.string(), std::ios::binary);
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string pid = line.substr(0, first);
        const std::string what = line.substr(second + 1);
        std::smatch match;
        if (what.compare(0, 14, "trace:loaddll:") == 0 && std::regex_search(what, match, loaded)) {
            traced_program& program = programs[pid];
            const std::uint64_t base = std::stoull(match[2], nullptr, 16);
            if (program.path.empty()) {
                program.path = unescaped(match[1]);
                program.base = base;
            } else if (base > program.base && base < program.next_module) {
                program.next_module = base;
            }
            continue;
        }
        // "Call KERNEL32.CreateFileW(...) ret=140001234"; the hooks ("Call PE
        // DLL (", "Call window proc ") are not calls of the program.
        if (what.compare(0, 5, "Call ") != 0)
            continue;
        const auto open = what.find('(');
        const auto ret = what.rfind(") ret=");
        if (open == std::string::npos || ret == std::string::npos || ret < open ||
            what.find(' ', 5) < open)
            continue;
        const auto found = programs.find(pid);
        if (found == programs.end())
            continue;
        const std::uint64_t address = std::stoull(what.substr(ret + 6), nullptr, 16);
        traced_program& program = found->second;
        if (address >= program.base && address < program.next_module)
            program.add({what.substr(5, open - 5), what.substr(open + 1, ret - open - 1)});
    }
    return programs;
}

// The index of the first call to `name`; the number of calls when none.
std::size_t first_call(const traced_program& program, const std::string& name) {
    for (std::size_t i = 0; i < program.calls.size(); ++i)
        if (program.calls[i].name() == name)
            return i;
    return program.calls.size();
}

class process_guards_order : public ::testing::Test {
protected:
    process_guards_order() {
        const char* name = std::getenv("HM_TEST_STDERR");
        if (!name)
            throw std::runtime_error("HM_TEST_STDERR does not name this test's standard error");
        trace_file = fs::current_path() / name;
    }

    // The calls before the program had both guards, checked and reported;
    // fails the test when it never set one of them up.
    void expect_guarded_first(const traced_program& program) const {
        SCOPED_TRACE(program.path);
        ASSERT_FALSE(program.calls.empty()) << "no call of the program's own code in the trace";
        const std::size_t dll_search = first_call(program, dll_search_call);
        const std::size_t redirection_trust = first_call(program, redirection_trust_call);
        ASSERT_LT(dll_search, program.calls.size()) << "the program never restricted its DLL search";
        ASSERT_LT(redirection_trust, program.calls.size()) << "the program never asked for redirection trust";
        EXPECT_EQ(program.calls[dll_search].arguments, "00000800") << "LOAD_LIBRARY_SEARCH_SYSTEM32 alone";
        const std::string& arguments = program.calls[redirection_trust].arguments;
        EXPECT_TRUE(boost::algorithm::starts_with(arguments, "00000010,")) << "policy: " << arguments;
        EXPECT_TRUE(boost::algorithm::ends_with(arguments, ",00000004")) << "size: " << arguments;

        const std::size_t guarded = std::max(dll_search, redirection_trust);
        std::size_t before = 0;
        for (const traced_call& call : program.calls) {
            if (!is_file_operation(call))
                continue;
            ++before;
            ADD_FAILURE() << "before the guards: " << call.function << "(" << call.arguments << ")";
        }
        const std::size_t after = program.file_operations_after_guards;
        EXPECT_GT(after, 0u) << "the trace shows no file operation at all: the check proves nothing";
        std::cout << program.path << ": " << guarded << " calls of its own before the guards, " << before
                  << " of them on a file; " << after << " file operations after them\n";
    }

    fs::path trace_file;
};

TEST_F(process_guards_order, both_programs_set_them_up_before_they_load_a_library_or_touch_a_file) {
    if (!hm_test::wine::traces_calls())
        GTEST_SKIP() << "the order of calls is read from Wine's trace";
    const hm_test::temp_dir dir;
    const hm_test::demo_product product(dir.path(), hm_test::uninstaller_program(), hm_test::demo_options{1});

    const hm_test::click_through_result result =
        hm_test::click_through(product, false, std::nullopt, {{L"WINEDEBUG", trace_channels}});
    ASSERT_EQ(result.exit_code, 0);
    ASSERT_TRUE(result.self_removed) << "the uninstall did not finish";

    const std::map<std::string, traced_program> programs = read_trace(trace_file);
    // Tens of megabytes, of no use once read.
    fs::remove(trace_file);
    const std::regex self_remover(R"(.*\\hm-[0-9a-f]{8}\\hm-[0-9a-f]{5}\.tmp)", std::regex::icase);
    int uninstallers = 0, self_removers = 0;
    for (const auto& [pid, program] : programs) {
        if (boost::algorithm::iequals(program.path, product.uninstaller.string())) {
            ++uninstallers;
            expect_guarded_first(program);
        } else if (std::regex_match(program.path, self_remover)) {
            ++self_removers;
            expect_guarded_first(program);
        }
    }
    EXPECT_EQ(uninstallers, 1) << "the uninstaller is not in the trace";
    EXPECT_EQ(self_removers, 1) << "the self-removal program is not in the trace";
}

}  // namespace
