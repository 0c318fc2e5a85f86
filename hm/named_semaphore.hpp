// A named counting semaphore to which this process adds counts, remembering
// its balance so that it can give it back when it ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace hm {

class named_semaphore {
public:
    // Creates or opens the global semaphore `name` (initial count 0, maximum
    // 0x7fffffff) and adds this process's one count. A semaphore that cannot
    // be created is kept as a null handle that counts nothing.
    explicit named_semaphore(const std::wstring& name);
    named_semaphore(const named_semaphore&) = delete;
    named_semaphore& operator=(const named_semaphore&) = delete;
    // Takes back the counts that this process added, or gives back those it
    // took beyond them; when they cannot all be taken, they stay.
    ~named_semaphore();

    // The count, probed by adding one and taking it straight back: 0 when
    // there is no semaphore or it is at its maximum.
    LONG current_count();

    // Takes n counts without waiting, all or none.
    bool take(int n);

    static constexpr LONG maximum_count = 0x7fffffff;

private:
    HANDLE handle_ = nullptr;
    // Counts released by this process and not yet taken back.
    std::int32_t added_ = 0;
};

}  // namespace hm
