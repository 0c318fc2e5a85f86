// Prints hm::fs::module_path() of itself in UTF-8, for tests that start it
// from places the test program cannot be in.
#include "hm/fs/module_path.hpp"
#include "hm/utf8.hpp"

#include <cstdio>

int wmain() {
    const std::wstring path = hm::fs::module_path().native();
    const std::string text = hm::to_utf8(path.data(), path.data() + path.size());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
