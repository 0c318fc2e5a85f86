// Small file helpers for fixtures: whole files written and read as bytes.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace hm_test {

void write_file(const boost::filesystem::path& path, const std::string& bytes);
std::string read_file(const boost::filesystem::path& path);

// The folder of the running test program, where helper programs are built.
boost::filesystem::path program_dir();

// The system folder, as GetSystemDirectoryW names it. Throws
// std::runtime_error when it does not fit MAX_PATH.
boost::filesystem::path system_folder();

// The system's short (8.3) form of an existing path; empty when it has none
// that fits MAX_PATH.
std::wstring short_path(const boost::filesystem::path& path);

}  // namespace hm_test
