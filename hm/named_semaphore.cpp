/*
 * Keeps a global semaphore and added_, the counts this process released minus those it took, so
 * the destructor can even out that balance before it closes the handle.
 */
#include "hm/named_semaphore.hpp"

#include "hm/global_names.hpp"

namespace hm {

named_semaphore::named_semaphore(const std::wstring& name)
    : handle_(create_global_semaphore(0, maximum_count, name.c_str())) {
    if (ReleaseSemaphore(handle_, 1, nullptr))
        added_ = 1;
}

named_semaphore::~named_semaphore() {
    if (added_ > 0)
        take(added_);
    else if (added_ < 0 && ReleaseSemaphore(handle_, -added_, nullptr))
        added_ = 0;
    if (handle_)
        CloseHandle(handle_);
}

LONG named_semaphore::current_count() {
    LONG previous = 0;
    // previous receives the count before the release, and the zero wait removes the probe's count
    // again.
    if (ReleaseSemaphore(handle_, 1, &previous))
        WaitForSingleObject(handle_, 0);
    return previous;
}

bool named_semaphore::take(int n) {
    for (int i = 0; i < n; ++i) {
        if (WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) {
            if (i > 0)
                ReleaseSemaphore(handle_, i, nullptr);
            return false;
        }
    }
    added_ -= n;
    return true;
}

}  // namespace hm
