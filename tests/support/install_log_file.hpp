// Install logs written as the product's installer writes them, for tests and
// helper programs that carry one out through the reader, as the uninstaller
// does.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace hm_test {

struct log_item {
    std::int32_t kind;
    std::int32_t category;  // -1 is written as the low byte FF
    std::wstring path;
};

// `text` as the bytes of a UTF-16LE log: the byte-order mark, then each unit
// low byte first.
std::string utf16_log_bytes(const std::wstring& text);

// UTF-16LE with its byte-order mark, so that any path survives; the full
// header, then one entry line per item in order.
void write_install_log(const boost::filesystem::path& file, const std::vector<log_item>& items);

}  // namespace hm_test
