/*
 * Runs the sync_holder helper, which holds or probes named objects from another process and is
 * signalled through two named events.
 */
#include "support/sync_holder.hpp"

#include "support/files.hpp"

#include <stdexcept>

namespace hm_test {

namespace {

boost::filesystem::path holder_program() {
    return program_dir() / L"sync_holder.exe";
}

// Distinct per holder, since one test may run several at a time.
std::wstring next_purpose(const wchar_t* what) {
    static int serial = 0;
    return L"sync_holder." + std::to_wstring(++serial) + L"." + what;
}

}  // namespace

// Members start in declaration order, so both events exist before the child is launched with their
// names; the command line reads, for example, mutex "name" <ready> <finish> release.
sync_holder::sync_holder(const std::wstring& object, const std::wstring& name, ending ending)
    : ready_(next_purpose(L"ready")),
      finish_(next_purpose(L"finish")),
      child_(holder_program(), object + L" \"" + name + L"\" " + ready_.name + L" " + finish_.name +
                                   (ending == ending::abandon ? L" abandon" : L" release")) {
    child_.wait_for(ready_.handle.get());
}

void sync_holder::finish() {
    SetEvent(finish_.handle.get());
    // Any exit code but 0 means the holder did not end as chosen.
    const DWORD code = child_.wait();
    if (code != 0)
        throw std::runtime_error("sync_holder ended with exit code " + std::to_string(code));
}

bool other_process_can_take_mutex(const std::wstring& name) {
    const DWORD code = run_program(holder_program(), L"probe \"" + name + L"\"");
    if (code != 10 && code != 11)
        throw std::runtime_error("sync_holder probe ended with exit code " + std::to_string(code));
    // Only 11 means the mutex could be taken, 10 means it could not, and any other code throws.
    return code == 11;
}

LONG semaphore_count(HANDLE semaphore) {
    LONG previous = -1;
    if (!ReleaseSemaphore(semaphore, 1, &previous))
        return -1;
    // Takes back the unit just added, so a count of 2 reports 2 and stays 2. A semaphore already
    // at its maximum refuses the release, and the result is -1.
    WaitForSingleObject(semaphore, 0);
    return previous;
}

std::wstring unique_object_name(const std::string& purpose) {
    return L"hm-test." + std::to_wstring(GetCurrentProcessId()) + L"." + std::wstring(purpose.begin(), purpose.end());
}

}  // namespace hm_test
