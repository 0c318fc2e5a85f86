// What the self-removal program asks of a handle value before it uses the
// handle: the values come from its command line and its record, and a value
// that is not what the uninstaller handed down may name a handle of this
// program's own, or of nothing.
#pragma once

#include <windows.h>

namespace uninstall::self_remover {

// A handle inherited from the uninstaller keeps its inheritable flag here;
// the handles this program opens itself are never inheritable.
bool inherited(HANDLE handle);

// Asked before anything waits on the handle: a wait on an inherited event,
// mutex or semaphore would take its signal from whoever shares it.
bool is_process(HANDLE handle);

// An event and nothing else, asked without using it: setting a mutex or a
// semaphore by mistake would hand its signal to whoever waits on it.
bool is_event(HANDLE handle);

}  // namespace uninstall::self_remover
