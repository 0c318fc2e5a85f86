// Its own program: the maker folders are cached per process, and these tests
// need a process whose first query fails.
#include "hm/fs/known_folders.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace {

namespace bfs = boost::filesystem;

void expect_failed_hresult(const std::system_error& e) {
    EXPECT_EQ(&e.code().category(), &std::system_category());
    EXPECT_TRUE(FAILED(static_cast<HRESULT>(e.code().value()))) << std::hex << e.code().value();
}

TEST(known_folder_path, a_failed_query_throws_its_hresult_as_a_system_error) {
    constexpr KNOWNFOLDERID unknown = {0x6d1b8a40, 0x2f3c, 0x4e55, {0x9a, 0x11, 0x52, 0x0c, 0x73, 0xe4, 0x0b, 0x9f}};
    try {
        hm::fs::known_folder_path(unknown);
        FAIL() << "an unknown folder id gave a path";
    } catch (const std::system_error& e) {
        expect_failed_hresult(e);
    }
}

// Points this process's view of the shell folders at a key of its own
// (RegOverridePredefKey), where the ProgramData and roaming folders are the
// value of an environment variable, so that a test can make their query fail
// and succeed again without touching the prefix's settings. An expansion
// longer than MAX_PATH makes the query fail (measured under Wine:
// ERROR_INSUFFICIENT_BUFFER as an HRESULT).
class redirected_shell_folders : public ::testing::Test {
protected:
    static constexpr wchar_t variable[] = L"HM_TEST_SHELL_FOLDER";

    redirected_shell_folders()
        : key_name_(L"Software\\hm-test-known-folders-" + std::to_wstring(GetCurrentProcessId())) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key_name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                            nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the redirection key");
        HKEY folders = nullptr;
        if (RegCreateKeyExW(root_, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &folders, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the shell folders key");
        const std::wstring value = std::wstring(L"%") + variable + L"%";
        const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        for (const wchar_t* name : {L"Common AppData", L"AppData"})
            RegSetValueExW(folders, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
        RegCloseKey(folders);
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, root_);
        RegOverridePredefKey(HKEY_CURRENT_USER, root_);
    }

    ~redirected_shell_folders() override {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        RegCloseKey(root_);
        RegDeleteTreeW(HKEY_CURRENT_USER, key_name_.c_str());
        SetEnvironmentVariableW(variable, nullptr);
    }

    static void set_folder(const std::wstring& folder) { SetEnvironmentVariableW(variable, folder.c_str()); }

private:
    std::wstring key_name_;
    HKEY root_ = nullptr;
};

TEST_F(redirected_shell_folders, a_failed_first_query_is_not_kept_and_the_first_answer_is) {
    set_folder(L"C:\\" + std::wstring(MAX_PATH, L'x'));
    ASSERT_THROW(hm::fs::known_folder_path(FOLDERID_ProgramData), std::system_error) << "the failure is provoked";
    for (const auto maker_folder : {&hm::fs::program_data_dir, &hm::fs::roaming_data_dir}) {
        try {
            maker_folder();
            FAIL() << "the maker folder was found although its query fails";
        } catch (const std::system_error& e) {
            expect_failed_hresult(e);
        }
    }

    set_folder(L"C:\\hm-first");
    EXPECT_EQ(hm::fs::program_data_dir(), bfs::path(L"C:\\hm-first\\Harkmoor"));
    EXPECT_EQ(hm::fs::roaming_data_dir(), bfs::path(L"C:\\hm-first\\Harkmoor"));

    set_folder(L"C:\\hm-second");
    ASSERT_EQ(hm::fs::known_folder_path(FOLDERID_ProgramData), bfs::path(L"C:\\hm-second"));
    EXPECT_EQ(hm::fs::program_data_dir(), bfs::path(L"C:\\hm-first\\Harkmoor"));
    EXPECT_EQ(hm::fs::roaming_data_dir(), bfs::path(L"C:\\hm-first\\Harkmoor"));
}

}  // namespace
