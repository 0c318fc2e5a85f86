// Starts helper programs of the tests, as they are or without administrator
// rights, and waits for them with a timeout.
#pragma once

#include "support/handle.hpp"

#include <boost/filesystem/path.hpp>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace hm_test {

enum class rights {
    same,
    // A restricted token with BUILTIN\Administrators for deny only and no
    // privileges but change-notify: the only way to be a non-administrator
    // under Wine, which runs everything as administrator.
    without_administrators,
};

constexpr DWORD default_timeout_ms = 60 * 1000;

// Variables given to a child on top of this process's environment (name, value).
using environment_overrides = std::vector<std::pair<std::wstring, std::wstring>>;

// Whether a child inherits the handles that this process made inheritable,
// as the self-removal program inherits the uninstaller's process handle.
enum class handles { kept, inherited };

class child_process {
public:
    // Runs `program` with the command line "program" arguments; failures
    // throw std::runtime_error, and one that the start itself met names the
    // program and the error.
    child_process(const boost::filesystem::path& program, const std::wstring& arguments,
                  rights access = rights::same, const environment_overrides& environment = {},
                  handles inheritance = handles::kept);
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    // A child still running is terminated, so that no test leaves one behind.
    ~child_process();

    // The exit code; throws std::runtime_error when the child is still running after the timeout.
    DWORD wait(DWORD timeout_ms = default_timeout_ms);

    // Waits until `event` is signalled; throws std::runtime_error when the
    // child ends first or the timeout passes.
    void wait_for(HANDLE event, DWORD timeout_ms = default_timeout_ms) const;

    HANDLE handle() const { return process_.get(); }
    // The child's first thread, which also runs its static initialisers.
    DWORD main_thread_id() const { return main_thread_id_; }

private:
    unique_handle process_;
    DWORD main_thread_id_ = 0;
};

// Runs `program` to its end and answers its exit code.
DWORD run_program(const boost::filesystem::path& program, const std::wstring& arguments,
                  rights access = rights::same, DWORD timeout_ms = default_timeout_ms);

// Another handle to `object` that children started with handles::inherited
// inherit; with the same rights, or only `access` when given. Throws
// std::runtime_error when it cannot be made.
unique_handle inheritable_copy(HANDLE object, DWORD access = 0);

// A manual-reset event under a name unique to this process and `purpose`,
// for a helper program to open.
struct named_event {
    explicit named_event(const std::wstring& purpose);
    std::wstring name;
    unique_handle handle;
};

}  // namespace hm_test
