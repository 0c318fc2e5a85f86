// Install-log lists built in memory, for tests and helper programs that carry
// out a log without writing and reading the file first.
#pragma once

#include "uninstall/install_log.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace hm_test {

struct log_item {
    std::int32_t kind;
    std::int32_t category;
    std::wstring path;
};

// Appended in order, as the reader appends lines, and owned by `log`.
void append_entries(uninstall::install_log& log, const std::vector<log_item>& items);

}  // namespace hm_test
