// Stands in for the uninstaller at its very end: it runs the self-removal
// with its first argument as the count of folder levels, then ends at once,
// as the uninstaller's entry point does. Built several times over, each
// carrying a different resource 260/131: the real self-removal program, the
// probe, or the self-removal program's test build.
//
//   self_removal_host <levels> [change_the_written_program|pause_after_writing]
//
// The second argument stages a race at the moment the written program is
// not yet held: another program changes one byte of it, which the
// self-removal must lose safely; or the host signals the event that
// HM_HOST_WRITTEN names and waits (a minute at most) for the one that
// HM_HOST_RESUME names, so that a test can act meanwhile.
//
// Before the self-removal the host makes an inheritable handle of its own,
// which the self-removal program must not inherit, and gives its value to
// its children in HM_PROBE_STRAY_HANDLE.
//
// Exit code 1 when the self-removal answered true, 2 when false, 4 for a
// wrong command line or a race that could not be staged.

#include "hm/application_id.hpp"
#include "uninstall/scoped_handle.hpp"
#include "uninstall/self_removal_races.hpp"
#include "uninstall/uninstaller.hpp"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD resume_timeout_ms = 60 * 1000;
bool staging_failed = false;

// The last byte, past the headers that the loader would refuse on sight: the
// file keeps its size.
bool flip_last_byte(const boost::filesystem::path& program) {
    const uninstall::file_handle file(CreateFileW(program.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER last{};
    if (!file || !GetFileSizeEx(file.handle(), &last) || last.QuadPart == 0)
        return false;
    --last.QuadPart;
    unsigned char byte = 0;
    DWORD done = 0;
    if (!SetFilePointerEx(file.handle(), last, nullptr, FILE_BEGIN) ||
        !ReadFile(file.handle(), &byte, 1, &done, nullptr) || done != 1)
        return false;
    byte ^= 0xFF;
    return SetFilePointerEx(file.handle(), last, nullptr, FILE_BEGIN) &&
           WriteFile(file.handle(), &byte, 1, &done, nullptr) && done == 1;
}

void change_the_written_program(const boost::filesystem::path& program) {
    if (!flip_last_byte(program))
        staging_failed = true;
}

uninstall::scoped_handle open_named_event(const wchar_t* variable, DWORD access) {
    wchar_t name[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(variable, name, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return uninstall::scoped_handle(OpenEventW(access, FALSE, name));
}

void pause_after_writing(const boost::filesystem::path&) {
    const uninstall::scoped_handle written = open_named_event(L"HM_HOST_WRITTEN", EVENT_MODIFY_STATE);
    const uninstall::scoped_handle resume = open_named_event(L"HM_HOST_RESUME", SYNCHRONIZE);
    if (!written || !resume || !SetEvent(written.handle()) ||
        WaitForSingleObject(resume.handle(), resume_timeout_ms) != WAIT_OBJECT_0)
        staging_failed = true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 3)
        return 4;
    if (argc == 3) {
        if (std::wcscmp(argv[2], L"change_the_written_program") == 0)
            uninstall::set_written_program_race_for_testing(change_the_written_program);
        else if (std::wcscmp(argv[2], L"pause_after_writing") == 0)
            uninstall::set_written_program_race_for_testing(pause_after_writing);
        else
            return 4;
    }

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const uninstall::scoped_handle stray(CreateEventW(&inheritable, TRUE, FALSE, nullptr));
    const std::wstring stray_value = std::to_wstring(reinterpret_cast<std::uintptr_t>(stray.handle()));
    if (!stray || !SetEnvironmentVariableW(L"HM_PROBE_STRAY_HANDLE", stray_value.c_str()))
        return 4;

    // An id of its own keeps the uninstaller object's mutex away from the
    // names that the other tests share.
    hm::application_id() = L"hm-test-self-removal-host";
    uninstall::uninstaller& uninstaller = uninstall::uninstaller::instance();
    uninstaller.dir_levels = argc > 1 ? static_cast<std::int32_t>(std::wcstol(argv[1], nullptr, 10)) : -1;
    const bool answer = uninstaller.remove_self();
    if (staging_failed)
        return 4;
    return answer ? 1 : 2;
}
