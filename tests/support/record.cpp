/*
 * Writes and reads the key=value report files, one pair per line, with no escaping of either side.
 */
#include "support/record.hpp"

#include "hm/utf8.hpp"
#include "support/files.hpp"

#include <boost/filesystem/operations.hpp>

#include <sstream>

namespace hm_test {

void write_record(const boost::filesystem::path& path, const record& entries) {
    std::string text;
    for (const auto& [key, value] : entries)
        text += key + '=' + value + '\n';
    write_file(path, text);
}

record read_record(const boost::filesystem::path& path) {
    record entries;
    if (!boost::filesystem::exists(path))
        return entries;
    std::istringstream lines(read_file(path));
    for (std::string line; std::getline(lines, line);) {
        // Each line is split at its first '=', so a value may contain '=' but a key cannot. Lines
        // without one are skipped, and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            entries[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entries;
}

std::string utf8(const std::wstring& text) { return hm::to_utf8(text.data(), text.data() + text.size()); }

}  // namespace hm_test
