// Kernel objects in the machine-wide namespace that every account may use, so
// that programs of one application find each other whoever started them.
#pragma once

#include <windows.h>

#include <string>

namespace hm {

// "Global\"
std::wstring global_name_prefix();

// Creates or opens the mutex "Global\" + name with an access list that grants
// World MUTEX_ALL_ACCESS. Failure is a null handle, never an exception (short
// of memory for the name). On return GetLastError() is what CreateMutexW left
// (ERROR_ALREADY_EXISTS for an existing mutex), or ERROR_CAN_NOT_COMPLETE when
// the access list could not be built.
HANDLE create_global_mutex(BOOL initial_owner, const wchar_t* name);

// The same for a semaphore, World being granted SEMAPHORE_ALL_ACCESS. An
// existing semaphore keeps its own count and maximum.
HANDLE create_global_semaphore(LONG initial_count, LONG maximum_count, const wchar_t* name);

}  // namespace hm
