// A library looked up by its bare name in a helper program, and the exit
// codes through which the program tells the test what the search found.
#pragma once

#include <string>

namespace hm_test {

// Apart from the codes that the helper programs use for themselves.
enum library_search_result : int {
    library_not_found = 0,
    library_loaded = 10,
    // The search no longer finds what the system folder holds.
    system_library_not_found = 11,
    // The restriction under test answered false.
    restriction_refused = 12,
};

// Loads `name` by its bare name and frees it again. A library that the
// system folder holds, and that the program has not loaded yet, is looked
// for first and must still load.
library_search_result search_library(const std::wstring& name);

}  // namespace hm_test
