// A look at the application mutex of "Brelvane7" from outside its owner: what
// another thread of the tests finds when it tries to take it.
#pragma once

#include <windows.h>

namespace hm_test {

// The full kernel name, spelt out: the tests check the name that the product
// relies on, not the one the library builds.
extern const wchar_t application_mutex_kernel_name[];

// WAIT_OBJECT_0 when the mutex was free, WAIT_ABANDONED when its last owner
// ended without releasing it, WAIT_TIMEOUT when a thread (this test's own
// included) or another process holds it, WAIT_FAILED when no such mutex
// exists. Taken on a thread of its own and given back at once.
DWORD probe_application_mutex();

}  // namespace hm_test
