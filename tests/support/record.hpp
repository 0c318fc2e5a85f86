// What a helper program reports to the test that started it: "key=value"
// lines of UTF-8 in a file that the test names.
#pragma once

#include <boost/filesystem/path.hpp>

#include <map>
#include <string>

namespace hm_test {

using record = std::map<std::string, std::string>;

// Throws std::runtime_error when the file cannot be written whole.
void write_record(const boost::filesystem::path& path, const record& entries);

// Empty when the file does not exist: the helper never got that far.
record read_record(const boost::filesystem::path& path);

std::string utf8(const std::wstring& text);

}  // namespace hm_test
