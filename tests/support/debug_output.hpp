// Catches this process's own debugger output (OutputDebugStringW/A) while it
// lives, as a debugger would receive it, without a debugger.
#pragma once

#include <string>
#include <vector>

namespace hm_test {

// One at a time. The system raises a debug-print exception for every
// debugger output; a vectored handler sees it first and lets it go on.
class debug_output_listener {
public:
    debug_output_listener();
    debug_output_listener(const debug_output_listener&) = delete;
    debug_output_listener& operator=(const debug_output_listener&) = delete;
    ~debug_output_listener();

    // The texts in the order written, as UTF-8; each wide text once, even
    // where the system also passes it on in its narrow form.
    std::vector<std::string> lines() const;

private:
    void* handler_;
};

}  // namespace hm_test
