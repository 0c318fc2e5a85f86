// The names that every program of one application id builds alike, so that
// the uninstaller and the product's programs meet in the same two objects.
#pragma once

#include "hm/named_semaphore.hpp"

#include <string>

namespace hm::app {

// prefix + ".{5ead623c-dfcd-474d-8e3c-e6978cac039e}"; the uninstaller passes
// the application id, and hm::named_mutex adds "Global\".
std::wstring application_mutex_name(std::wstring prefix);

// The instance-count semaphore, "Global\" + application id +
// ".{a3526b56-ca7c-4e16-8a26-da7758a378fd}", holding one count for this
// process from the first call until the process exits. The first call must
// come after the application id is stored.
named_semaphore& instance_semaphore();

}  // namespace hm::app
