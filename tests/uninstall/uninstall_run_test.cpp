#include "hm/application_id.hpp"
#include "support/application_mutex.hpp"
#include "support/files.hpp"
#include "support/helper_program.hpp"
#include "support/process.hpp"
#include "support/record.hpp"
#include "support/registry_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/wine.hpp"
#include "uninstall/install_log_path.hpp"
#include "uninstall/uninstaller.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <boost/filesystem/operations.hpp>

#include <memory>
#include <string>

// The uninstaller object and the product's path live as long as the process,
// as they do in the uninstaller: the product stand-in is registered once,
// before the path is first looked up, and every test here runs against it.
// The cases that need another product path run the uninstall in a helper
// program (run_uninstall) of their own.
//
// Measured under Wine 8 and therefore not checked: the product is created
// with HIGH_PRIORITY_CLASS, but Wine's child reports NORMAL_PRIORITY_CLASS.

namespace {

namespace fs = boost::filesystem;

// The product's executable, a copy of the stand-in at a path with blanks,
// registered under the maker's key for the whole test program.
class registered_product : public ::testing::Environment {
public:
    void SetUp() override {
        hm::application_id() = L"Brelvane7";
        uninstall::uninstaller::instance();
        dir_ = std::make_unique<hm_test::temp_dir>();
        exe_ = dir_->path() / "Brelvane 7" / "Brelvane 7.exe";
        fs::create_directories(exe_.parent_path());
        fs::copy_file(hm_test::helper_program("run_product_standin.exe"), exe_);
        key_ = std::make_unique<hm_test::registry_key>(L"Software\\Harkmoor");
        restore();
        ASSERT_EQ(uninstall::product_exe_path(), exe_);
    }
    void TearDown() override {
        key_.reset();
        dir_.reset();
    }

    const fs::path& exe() const { return exe_; }
    void record_product_path(const fs::path& path) { key_->set_string(L"Brelvane 7 Path", path.wstring()); }
    void restore() { record_product_path(exe_); }

private:
    std::unique_ptr<hm_test::temp_dir> dir_;
    std::unique_ptr<hm_test::registry_key> key_;
    fs::path exe_;
};

registered_product* const product =
    static_cast<registered_product*>(::testing::AddGlobalTestEnvironment(new registered_product));

// Counts the shell's association-change notifications that reach a window of
// this process. Wine delivers them at once to the windows registered in the
// notifying process; the pending messages are pumped all the same before the
// count is read.
class association_changes {
public:
    association_changes() {
        WNDCLASSW window_class = {};
        window_class.lpfnWndProc = &procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = class_name;
        RegisterClassW(&window_class);
        window_ = CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance,
                                  nullptr);
        if (!window_)
            throw std::runtime_error("CreateWindowExW failed");
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&count_));
        PIDLIST_ABSOLUTE desktop = nullptr;
        if (FAILED(SHGetKnownFolderIDList(FOLDERID_Desktop, 0, nullptr, &desktop)))
            throw std::runtime_error("SHGetKnownFolderIDList failed");
        const SHChangeNotifyEntry everything = {desktop, TRUE};
        registration_ = SHChangeNotifyRegister(window_, SHCNRF_ShellLevel | SHCNRF_InterruptLevel,
                                               SHCNE_ASSOCCHANGED, notification_message, 1, &everything);
        CoTaskMemFree(desktop);
        if (!registration_)
            throw std::runtime_error("SHChangeNotifyRegister failed");
    }
    association_changes(const association_changes&) = delete;
    association_changes& operator=(const association_changes&) = delete;
    ~association_changes() {
        SHChangeNotifyDeregister(registration_);
        DestroyWindow(window_);
    }

    int count() {
        MSG message;
        while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        return count_;
    }

private:
    static constexpr UINT notification_message = WM_APP + 1;
    static constexpr wchar_t class_name[] = L"hm_test_association_changes";

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == notification_message) {
            ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    HWND window_ = nullptr;
    ULONG registration_ = 0;
    int count_ = 0;
};

// The uninstaller as the main dialog finds it: the mutex owned since the
// start-up checks. Each test has an installed "app" folder whose log lists
// the folder, a file and a private file (category 3), with the log itself
// inside the folder, where the installer leaves it.
class uninstall_run : public ::testing::Test {
protected:
    void SetUp() override {
        u.log_path.clear();
        u.dir_levels = -1;
        ASSERT_EQ(u.log.first, nullptr) << "an earlier test left entries in the log";
        if (!u.mutex.owned()) {
            ASSERT_TRUE(u.mutex.try_lock());
        }
        plant_app();
        SetEnvironmentVariableW(L"HM_STANDIN_RECORD", record_file.c_str());
        SetEnvironmentVariableW(L"HM_STANDIN_WATCH", log_file.c_str());
    }

    void plant_app() {
        fs::create_directories(app);
        hm_test::write_file(app / "a.dll", "code");
        hm_test::write_file(app / "settings.ini", "private");
        hm_test::write_file(log_file, "// Uninstall Log File v1\n"
                                      "// Brelvane 7\n"
                                      "// Install\n"
                                      "// Install Path : " + hm_test::utf8(app.wstring()) + "\n"
                                      "// Shortcut Path : " + hm_test::utf8(app.wstring()) + "\n"
                                      "1:0000:1 -- " + hm_test::utf8(app.wstring()) + "\n"
                                      "2:0100:1 -- " + hm_test::utf8((app / "a.dll").wstring()) + "\n"
                                      "3:0103:1 -- " + hm_test::utf8((app / "settings.ini").wstring()) + "\n");
    }

    void TearDown() override {
        for (const wchar_t* name : {L"HM_STANDIN_RECORD", L"HM_STANDIN_WATCH", L"HM_STANDIN_EXIT_CODE",
                                    L"HM_STANDIN_HOLD_MUTEX"})
            SetEnvironmentVariableW(name, nullptr);
        // The object outlives the test: what a test left in its log would
        // be carried out by the next one.
        if (u.log.first) {
            int levels = -1;
            u.log.remove_items(&levels, false);
        }
    }

    // What the start-up checks do once they found the log.
    void load_log() {
        u.log_path = log_file.wstring();
        u.log.read(u.log_path.c_str());
        ASSERT_NE(u.log.first, nullptr);
    }

    hm_test::record standin_record() const { return hm_test::read_record(record_file); }

    uninstall::uninstaller& u = uninstall::uninstaller::instance();
    const hm_test::temp_dir dir;
    const fs::path app = dir / "app";
    const fs::path log_file = app / "Uninstall.ulog";
    const fs::path record_file = dir / "standin.txt";
};

class uninstall_run_with_check_box : public uninstall_run, public ::testing::WithParamInterface<bool> {};

TEST_P(uninstall_run_with_check_box, the_product_unregisters_itself_then_the_log_is_carried_out) {
    const bool keep_private = GetParam();
    ASSERT_NO_FATAL_FAILURE(load_log());

    EXPECT_TRUE(u.run(keep_private));

    const auto record = standin_record();
    ASSERT_FALSE(record.empty()) << "the product was not started";
    EXPECT_EQ(record.at("command_line"),
              "\"" + hm_test::utf8(product->exe().wstring()) + "\"" +
                  (keep_private ? " /UnregFileType /Background" : " /unregister /Background"));
    EXPECT_EQ(record.at("startup_flags"), std::to_string(STARTF_USESHOWWINDOW));
    EXPECT_EQ(record.at("show_window"), std::to_string(SW_SHOWNOACTIVATE));
    EXPECT_EQ(record.at("watched_existed"), "1") << "the log was deleted before the product ran";
    EXPECT_FALSE(fs::exists(log_file));
    EXPECT_FALSE(fs::exists(app / "a.dll"));
    EXPECT_EQ(fs::exists(app / "settings.ini"), keep_private);
    EXPECT_EQ(fs::exists(app), keep_private) << "the folder goes once the log and the files are gone";
    EXPECT_EQ(u.dir_levels, 0);
    EXPECT_EQ(u.log.first, nullptr);
    EXPECT_EQ(u.log.last, nullptr);
}

INSTANTIATE_TEST_SUITE_P(keep_private, uninstall_run_with_check_box, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ticked" : "cleared";
                         });

// A product that crashes while it holds the mutex leaves it abandoned, which
// the uninstaller takes all the same.
TEST_F(uninstall_run, the_mutex_is_free_while_the_product_runs_and_owned_again_afterwards) {
    for (const bool product_holds_it_at_exit : {false, true}) {
        SCOPED_TRACE(product_holds_it_at_exit ? "product ends holding the mutex" : "product releases the mutex");
        SetEnvironmentVariableW(L"HM_STANDIN_HOLD_MUTEX", product_holds_it_at_exit ? L"1" : L"0");
        fs::remove(record_file);

        u.unregister_product(product->exe(), false);

        const auto record = standin_record();
        ASSERT_FALSE(record.empty()) << "the product was not started";
        EXPECT_EQ(record.at("mutex_taken"), "1");
        EXPECT_TRUE(u.mutex.owned());
        EXPECT_EQ(hm_test::probe_application_mutex(), static_cast<DWORD>(WAIT_TIMEOUT));
    }
}

TEST_F(uninstall_run, only_exit_code_minus_10_tells_the_shell_that_associations_changed) {
    const struct {
        const wchar_t* exit_code;
        int notifications;
    } cases[] = {{L"0", 0}, {L"1", 0}, {L"-10", 1}, {L"10", 0}, {L"-11", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(hm_test::utf8(c.exit_code));
        SetEnvironmentVariableW(L"HM_STANDIN_EXIT_CODE", c.exit_code);
        fs::remove(record_file);
        association_changes changes;

        u.unregister_product(product->exe(), true);

        ASSERT_FALSE(standin_record().empty()) << "the product was not started";
        EXPECT_EQ(changes.count(), c.notifications);
    }
}

TEST_F(uninstall_run, a_product_that_cannot_be_started_gives_the_mutex_back) {
    u.unregister_product(dir / "missing" / "Brelvane 7.exe", false);

    EXPECT_TRUE(u.mutex.owned());
    EXPECT_EQ(hm_test::probe_application_mutex(), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(uninstall_run, an_unknown_product_starts_nothing_and_keeps_the_mutex) {
    u.unregister_product(fs::path(), false);

    EXPECT_TRUE(standin_record().empty());
    EXPECT_TRUE(u.mutex.owned());
    EXPECT_EQ(hm_test::probe_application_mutex(), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Never happens after the start-up checks, which read a log only when they
// found one; it shows that the run does not carry out a log without a path.
TEST_F(uninstall_run, without_a_log_path_nothing_is_deleted) {
    ASSERT_NO_FATAL_FAILURE(load_log());
    u.log_path.clear();

    EXPECT_TRUE(u.run(false));

    EXPECT_FALSE(standin_record().empty()) << "the product was not started";
    EXPECT_TRUE(fs::exists(log_file));
    EXPECT_TRUE(fs::exists(app / "a.dll"));
    EXPECT_EQ(u.dir_levels, -1);
    EXPECT_NE(u.log.first, nullptr);
}

TEST_F(uninstall_run, a_read_only_log_is_deleted) {
    // A read-only file is deleted through a handle whose file information,
    // volume serial number included, is read first; the cases before this
    // one have started threads.
    if (hm_test::wine::breaks_older_threads_in_exceptions())
        GTEST_SKIP() << "the emulator crashes a volume query once a second thread has started";
    ASSERT_NO_FATAL_FAILURE(load_log());
    ASSERT_TRUE(SetFileAttributesW(log_file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    EXPECT_TRUE(u.run(false));

    EXPECT_FALSE(fs::exists(log_file));
    EXPECT_FALSE(fs::exists(app));
}

TEST_F(uninstall_run, the_product_path_is_looked_up_once_per_process) {
    const fs::path other = dir / "other.exe";
    hm_test::write_file(other, "another product");
    product->record_product_path(other);

    const fs::path kept = uninstall::product_exe_path();
    product->restore();

    EXPECT_EQ(kept, product->exe());
}

// The product's path is kept per process, so these run the uninstall in a
// helper program of their own, with the product recorded as missing (the
// product is unknown) or as a file that is no program (it cannot start).
TEST_F(uninstall_run, without_a_product_to_start_the_log_is_carried_out_all_the_same) {
    const struct {
        const char* name;
        bool file_exists;
    } cases[] = {{"missing", false}, {"not a program", true}};
    // The helper takes the mutex as the start-up checks would.
    u.mutex.unlock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plant_app();
        const fs::path recorded = dir / c.name / "Brelvane 7.exe";
        fs::create_directories(recorded.parent_path());
        if (c.file_exists)
            hm_test::write_file(recorded, "no program");
        product->record_product_path(recorded);
        const fs::path helper_record = dir / c.name / "uninstall.txt";

        const DWORD exit_code =
            hm_test::run_program(hm_test::helper_program("run_uninstall.exe"),
                                 L"\"" + log_file.wstring() + L"\" \"" + helper_record.wstring() + L"\"");
        product->restore();

        ASSERT_EQ(exit_code, 0u);
        const auto record = hm_test::read_record(helper_record);
        EXPECT_EQ(record.at("mutex_owned_before"), "1");
        EXPECT_EQ(record.at("mutex_owned_after"), "1");
        EXPECT_EQ(record.at("dir_levels"), "0");
        EXPECT_TRUE(standin_record().empty()) << "something started the stand-in";
        EXPECT_FALSE(fs::exists(log_file));
        EXPECT_FALSE(fs::exists(app));
    }
}

}  // namespace
