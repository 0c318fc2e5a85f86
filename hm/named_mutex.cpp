/*
 * Creates or opens a named Windows mutex and keeps owned_ in step with the waits and releases made
 * here, so the destructor releases only a mutex this object took before it closes the handle.
 */
#include "hm/named_mutex.hpp"

#include "hm/global_names.hpp"

namespace hm {

namespace {

// An abandoned mutex still passes ownership to the waiting thread, so it counts as taken.
bool is_taken(DWORD wait_result) {
    return wait_result == WAIT_OBJECT_0 || wait_result == WAIT_ABANDONED;
}

}  // namespace

named_mutex::named_mutex(const wchar_t* name, bool initial_owner, bool global)
    : handle_(global ? create_global_mutex(initial_owner, name) : CreateMutexW(nullptr, initial_owner, name)) {
    // An existing mutex is opened without granting the initial ownership.
    if (handle_ && initial_owner && GetLastError() == ERROR_ALREADY_EXISTS)
        owned_ = is_taken(WaitForSingleObject(handle_, INFINITE));
    else
        owned_ = handle_ && initial_owner;
}

named_mutex::~named_mutex() {
    if (!handle_)
        return;
    if (owned_)
        ReleaseMutex(handle_);
    CloseHandle(handle_);
}

bool named_mutex::try_lock() {
    owned_ = is_taken(WaitForSingleObject(handle_, 0));
    return owned_;
}

void named_mutex::unlock() {
    ReleaseMutex(handle_);
    owned_ = false;
}

}  // namespace hm
