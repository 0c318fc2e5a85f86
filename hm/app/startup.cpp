// Linked into a program as the object of the `hm_startup` target (never from
// the library archive, where nothing would pull it in): its two variables run
// the start-up before the program's entry point, the process stage first.

#include "hm/app/initialize.hpp"

namespace hm::app {

bool process_initialized = ensure_process_initialized();
bool application_initialized = ensure_application_initialized();

}  // namespace hm::app
