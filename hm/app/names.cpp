/*
 * Forms the shared object names by appending fixed suffixes.
 */
#include "hm/app/names.hpp"

#include "hm/application_id.hpp"

namespace hm::app {

std::wstring application_mutex_name(std::wstring prefix) {
    // Appending to the by-value copy returns it without touching the caller's string.
    return prefix += L".{5ead623c-dfcd-474d-8e3c-e6978cac039e}";
}

named_semaphore& instance_semaphore() {
    static named_semaphore semaphore(application_id() + L".{a3526b56-ca7c-4e16-8a26-da7758a378fd}");
    return semaphore;
}

}  // namespace hm::app
