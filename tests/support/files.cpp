#include "support/files.hpp"

#include <windows.h>

#include <boost/filesystem/fstream.hpp>

#include <iterator>
#include <stdexcept>
#include <vector>

namespace hm_test {

void write_file(const boost::filesystem::path& path, const std::string& bytes) {
    boost::filesystem::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const boost::filesystem::path& path) {
    boost::filesystem::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

boost::filesystem::path program_dir() {
    std::vector<wchar_t> buffer(32768);
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size())
        throw std::runtime_error("GetModuleFileNameW failed");
    // Without a Z: drive, Wine names a program that lies outside its drives
    // "unix\..." with no "\\?\" in front, a relative path that no file
    // function resolves; give it back the prefix that makes it absolute.
    std::wstring program(buffer.data(), n);
    if (program.compare(0, 5, L"unix\\") == 0)
        program.insert(0, L"\\\\?\\");
    return boost::filesystem::path(program).parent_path();
}

boost::filesystem::path system_folder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("no system folder");
    return boost::filesystem::path(folder, folder + length);
}

std::wstring short_path(const boost::filesystem::path& path) {
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

}  // namespace hm_test
