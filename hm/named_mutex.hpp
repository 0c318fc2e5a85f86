// A named mutex and whether this process holds it: the mutual exclusion
// between the programs of one application.
#pragma once

#include <windows.h>

namespace hm {

// A Windows mutex belongs to the thread that took it: try_lock, unlock and
// the destructor run on that one thread.
class named_mutex {
public:
    // `global`: the name gets "Global\" and an access list granting World
    // full access; else it is used as given, with default security. With
    // `initial_owner` on a mutex that already exists, waits until it is free.
    // A failed creation throws nothing: the handle is null, never owned.
    named_mutex(const wchar_t* name, bool initial_owner, bool global);
    named_mutex(const named_mutex&) = delete;
    named_mutex& operator=(const named_mutex&) = delete;
    // Releases the mutex when owned, then closes it.
    ~named_mutex();

    // Takes the mutex without waiting. A mutex whose previous owner ended
    // without releasing it counts as taken. Returns the new `owned()`.
    bool try_lock();
    void unlock();

    bool owned() const { return owned_; }
    // Null when the mutex could be neither created nor opened.
    HANDLE handle() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
    bool owned_ = false;
};

}  // namespace hm
