// A named mutex, semaphore or instance count, or a file opened without
// sharing, held by the sync_holder helper program in a process of its own,
// for as long as the test wants.
#pragma once

#include "support/process.hpp"

#include <string>

namespace hm_test {

class sync_holder {
public:
    enum class ending { release, abandon };

    // Returns once the holder has taken `object` ("mutex", "semaphore",
    // "instance" or "file", whose `name` is the file's path; see the
    // program); throws std::runtime_error when it fails to.
    sync_holder(const std::wstring& object, const std::wstring& name, ending ending);

    // Lets the holder end as chosen and waits for it; throws when it ends with an error.
    void finish();

    HANDLE process() const { return child_.handle(); }

private:
    named_event ready_;
    named_event finish_;
    child_process child_;
};

// Runs "sync_holder probe": whether another process can take the global mutex `name` now.
bool other_process_can_take_mutex(const std::wstring& name);

// The count of a semaphore, probed by adding one and taking it back; -1 when
// it cannot be probed.
LONG semaphore_count(HANDLE semaphore);

// A name for a global object that no other test process uses; `purpose` is ASCII.
std::wstring unique_object_name(const std::string& purpose);

}  // namespace hm_test
