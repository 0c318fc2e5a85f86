#include "support/case_name.hpp"
#include "support/files.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/record.hpp"
#include "support/registry_fixture.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

const wchar_t uninstall_key_name[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brelvane 7";
const wchar_t maker_key_name[] = L"Software\\Harkmoor";
const wchar_t case_dir_variable[] = L"HM_TEST_CASE_DIR";

enum class command_state { no_key, no_value, value };

// Each case runs the lookup in a fresh copy of the helper run_log_location,
// placed in the case's own folder: the uninstaller's folder is wherever the
// running program lies, and the product's path is kept per process.
//
// Each case lays out, under its own folder D: the folder of the registered
// uninstall command (D\registered), the uninstaller (D\own), the product
// (D\product\Brelvane.exe), and the current directory the uninstaller is
// started from (D\cwd). "{dir}" in the texts stands for D. Every case plants
// logs in the current directory, also as D\cwd\sub\Uninstall.ulog, and
// "Brelvane.exe" there: none of them may ever be found.
struct location_case {
    const char* name;
    command_state command;
    const wchar_t* uninstall_string;  // for command_state::value
    DWORD type;
    const wchar_t* product_path;  // "Brelvane 7 Path"; null: not recorded
    std::vector<const wchar_t*> logs_in;
    const wchar_t* expected_log_in;     // null: no log
    const wchar_t* expected_product;    // product_exe_path; null: empty
};

void PrintTo(const location_case& c, std::ostream* out) { *out << c.name; }

const wchar_t registered_uninst[] = L"{dir}\\registered\\uninst.exe";
const wchar_t product_exe[] = L"{dir}\\product\\Brelvane.exe";

const location_case location_cases[] = {
    {"the registered folder wins", command_state::value, registered_uninst, REG_SZ, product_exe,
     {L"registered", L"own", L"product"}, L"registered", product_exe},
    {"no value: the own folder", command_state::no_value, nullptr, REG_SZ, product_exe, {L"own", L"product"}, L"own",
     product_exe},
    {"no Uninstall key: the own folder", command_state::no_key, nullptr, REG_SZ, product_exe, {L"own", L"product"},
     L"own", product_exe},
    {"a value of another type is skipped", command_state::value, nullptr, REG_DWORD, nullptr, {L"registered", L"own"},
     L"own", nullptr},
    {"only the product folder holds one", command_state::value, registered_uninst, REG_SZ, product_exe, {L"product"},
     L"product", product_exe},
    {"a quoted value names no folder", command_state::value, L"\"{dir}\\registered\\uninst.exe\"", REG_SZ,
     product_exe, {L"registered", L"own"}, L"own", product_exe},
    {"REG_EXPAND_SZ is not expanded", command_state::value, L"%HM_TEST_CASE_DIR%\\registered\\uninst.exe",
     REG_EXPAND_SZ, nullptr, {L"registered", L"own"}, L"own", nullptr},
    {"REG_EXPAND_SZ is read as a path", command_state::value, registered_uninst, REG_EXPAND_SZ, nullptr,
     {L"registered", L"own"}, L"registered", nullptr},
    {"none exists", command_state::no_key, nullptr, REG_SZ, nullptr, {}, nullptr, nullptr},
    {"none exists, product folder recorded", command_state::value, registered_uninst, REG_SZ, product_exe, {},
     nullptr, product_exe},
    // Each of these would be resolved against the current directory.
    {"an empty value", command_state::value, L"", REG_SZ, nullptr, {}, nullptr, nullptr},
    {"a value without folder", command_state::value, L"uninst.exe", REG_SZ, nullptr, {}, nullptr, nullptr},
    {"a relative value", command_state::value, L"sub\\uninst.exe", REG_SZ, nullptr, {}, nullptr, nullptr},
    {"a drive-relative value", command_state::value, L"C:uninst.exe", REG_SZ, nullptr, {}, nullptr, nullptr},
    // Found in the current directory, the product would be started from there.
    {"a product path without folder", command_state::no_key, nullptr, REG_SZ, L"Brelvane.exe", {}, nullptr, nullptr},
    {"a product path relative to the current folder", command_state::no_key, nullptr, REG_SZ, L".\\Brelvane.exe", {},
     nullptr, nullptr},
    {"a drive-relative product path", command_state::no_key, nullptr, REG_SZ, L"C:Brelvane.exe", {}, nullptr,
     nullptr},
};

std::wstring expand(const wchar_t* text, const fs::path& dir) {
    return boost::algorithm::replace_all_copy(std::wstring(text), L"{dir}", dir.wstring());
}

class install_log_path : public ::testing::TestWithParam<location_case> {};

TEST_P(install_log_path, takes_the_first_log_that_exists_in_a_fully_qualified_folder) {
    const location_case& c = GetParam();
    const hm_test::temp_dir dir;
    for (const wchar_t* folder : {L"registered", L"own", L"product", L"cwd", L"cwd\\sub"})
        fs::create_directories(dir / folder);
    for (const wchar_t* log : {L"cwd\\Uninstall.ulog", L"cwd\\sub\\Uninstall.ulog", L"cwd\\Brelvane.exe",
                               L"product\\Brelvane.exe"})
        hm_test::write_file(dir / log, "planted");
    for (const wchar_t* folder : c.logs_in)
        hm_test::write_file(dir / folder / "Uninstall.ulog", "// Uninstall Log File v1\n");
    const fs::path program = dir / "own" / "run_log_location.exe";
    fs::copy_file(hm_test::helper_program("run_log_location.exe"), program);

    std::unique_ptr<hm_test::registry_key> uninstall_key;
    if (c.command != command_state::no_key) {
        uninstall_key = std::make_unique<hm_test::registry_key>(uninstall_key_name);
        if (c.command == command_state::value && c.type == REG_DWORD)
            uninstall_key->set_dword(L"UninstallString", 1);
        else if (c.command == command_state::value)
            uninstall_key->set_string(L"UninstallString", expand(c.uninstall_string, dir.path()), c.type);
    }
    std::unique_ptr<hm_test::registry_key> maker_key;
    if (c.product_path) {
        maker_key = std::make_unique<hm_test::registry_key>(maker_key_name);
        maker_key->set_string(L"Brelvane 7 Path", expand(c.product_path, dir.path()));
    }
    ASSERT_TRUE(SetEnvironmentVariableW(case_dir_variable, dir.path().c_str()));

    const fs::path record_path = dir / "record.txt";
    const DWORD exit_code = hm_test::run_program(
        program, L"\"" + record_path.wstring() + L"\" \"" + (dir / "cwd").wstring() + L"\"");
    SetEnvironmentVariableW(case_dir_variable, nullptr);
    ASSERT_EQ(exit_code, 0u) << hm_test::read_record(record_path)["error"];

    const auto record = hm_test::read_record(record_path);
    const std::wstring expected_log =
        c.expected_log_in ? (dir / c.expected_log_in / "Uninstall.ulog").wstring() : std::wstring();
    EXPECT_EQ(record.at("install_log_path"), hm_test::utf8(expected_log));
    EXPECT_EQ(record.at("product_exe_path"), hm_test::utf8(c.expected_product ? expand(c.expected_product, dir.path()) : L""));
}

INSTANTIATE_TEST_SUITE_P(candidates, install_log_path, ::testing::ValuesIn(location_cases), hm_test::case_name());

}  // namespace
