#include "support/application_mutex.hpp"

#include "support/handle.hpp"

#include <thread>

namespace hm_test {

const wchar_t application_mutex_kernel_name[] = L"Global\\Brelvane7.{5ead623c-dfcd-474d-8e3c-e6978cac039e}";

DWORD probe_application_mutex() {
    DWORD result = WAIT_FAILED;
    // A Windows mutex is recursive for the thread that holds it: only
    // another thread sees whether this one owns it.
    std::thread([&result] {
        const unique_handle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, application_mutex_kernel_name));
        if (!mutex)
            return;
        result = WaitForSingleObject(mutex.get(), 0);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
            ReleaseMutex(mutex.get());
    }).join();
    return result;
}

}  // namespace hm_test
