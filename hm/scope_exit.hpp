// The library's scope guard: a callable that runs once when the guard leaves
// its scope, by return or by exception, so that a clean-up is never skipped.
#pragma once

#include <type_traits>
#include <utility>

namespace hm {

template <class Function>
class scope_exit {
public:
    explicit scope_exit(Function function_) noexcept(std::is_nothrow_move_constructible_v<Function>)
        : function(std::move(function_)) {}

    // A copy would run the clean-up twice.
    scope_exit(const scope_exit&) = delete;
    scope_exit& operator=(const scope_exit&) = delete;

    ~scope_exit() {
        if (active)
            function();
    }

    Function function;
    bool active = true;
};

// hm::scope_exit guard{[&] { ... }}; names the lambda's type for the caller.
template <class Function>
scope_exit(Function) -> scope_exit<Function>;

}  // namespace hm
