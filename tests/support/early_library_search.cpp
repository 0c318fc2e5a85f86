/*
 * A namespace-scope object runs search_library during static initialisation, but only when the
 * arguments are exactly "load_early" and a name; early_library_search returns what that object
 * stored.
 */
#include "support/early_library_search.hpp"

#include "support/helper_program.hpp"

#include <string>
#include <vector>

namespace hm_test {
namespace {

struct early_search {
    early_search() {
        const std::vector<std::wstring> args = program_arguments();
        if (args.size() == 2 && args[0] == L"load_early")
            result = search_library(args[1]);
    }

    std::optional<library_search_result> result;
};

early_search searched;

}  // namespace

std::optional<library_search_result> early_library_search() {
    return searched.result;
}

}  // namespace hm_test
