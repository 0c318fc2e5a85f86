// Holds a named object, or a file, for a test in another process.
//
//   sync_holder mutex <name> <ready event> <finish event> release|abandon
//   sync_holder semaphore <name> <ready event> <finish event> release|abandon
//   sync_holder instance <application id> <ready event> <finish event> release|abandon
//   sync_holder file <path> <ready event> <finish event> release|abandon
//   sync_holder probe <name>
//
// The first four take the mutex (hm::named_mutex, global), add a count to
// the semaphore (hm::named_semaphore), register as a program of the
// application id (hm::app::instance_semaphore), or open an existing file
// without sharing, so that every other open of it fails meanwhile; then
// they signal <ready event> and wait for <finish event>. Then "release"
// returns normally, so destructors give everything back, and "abandon" ends
// the process at once, without them.
// "probe" answers 11 when it could take the mutex, 10 when not.
// Exit codes from 1 to 9 are failures of the program itself.

#include "hm/app/names.hpp"
#include "hm/application_id.hpp"
#include "hm/named_mutex.hpp"
#include "hm/named_semaphore.hpp"
#include "support/handle.hpp"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr DWORD finish_timeout_ms = 2 * 60 * 1000;

std::vector<std::wstring> arguments() {
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> result;
    if (list) {
        for (int i = 1; i < count; ++i)
            result.emplace_back(list[i]);
        LocalFree(list);
    }
    return result;
}

int hold_until_finished(const std::wstring& ready_name, const std::wstring& finish_name, bool abandon) {
    const hm_test::unique_handle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_name.c_str()));
    const hm_test::unique_handle finish(OpenEventW(SYNCHRONIZE, FALSE, finish_name.c_str()));
    if (!ready || !finish)
        return 3;
    SetEvent(ready.get());
    if (WaitForSingleObject(finish.get(), finish_timeout_ms) != WAIT_OBJECT_0)
        return 4;
    // Unlike ExitProcess, which still lets the C run-time run what it registered.
    if (abandon)
        TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}

}  // namespace

int wmain() {
    const std::vector<std::wstring> args = arguments();
    if (args.size() == 2 && args[0] == L"probe") {
        hm::named_mutex mutex(args[1].c_str(), false, true);
        return mutex.try_lock() ? 11 : 10;
    }
    if (args.size() != 5)
        return 1;
    const std::wstring& object = args[0];
    const bool abandon = args[4] == L"abandon";
    if (object == L"mutex") {
        hm::named_mutex mutex(args[1].c_str(), false, true);
        if (!mutex.try_lock())
            return 2;
        return hold_until_finished(args[2], args[3], abandon);
    }
    if (object == L"semaphore") {
        hm::named_semaphore semaphore(args[1]);
        return hold_until_finished(args[2], args[3], abandon);
    }
    if (object == L"instance") {
        hm::application_id() = args[1];
        hm::app::instance_semaphore();
        return hold_until_finished(args[2], args[3], abandon);
    }
    if (object == L"file") {
        const HANDLE file =
            CreateFileW(args[1].c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 2;
        const hm_test::unique_handle held(file);
        return hold_until_finished(args[2], args[3], abandon);
    }
    return 1;
}
