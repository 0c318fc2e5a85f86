// A global of the tests' support library whose ordinary constructor looks a
// library up by its bare name: the stand-in for any future initialiser of a
// library that loads one. A library's initialisers run before those of the
// objects of the program linked ahead of it, the start-up's among them, so
// this one shows whether a program's guards come before every initialiser.
#pragma once

#include "support/library_search.hpp"

#include <optional>

namespace hm_test {

// What the constructor found when the program's arguments were
// "load_early <library>"; nothing for any other arguments.
std::optional<library_search_result> early_library_search();

}  // namespace hm_test
