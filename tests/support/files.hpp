// Small file helpers for fixtures: whole files written and read as bytes.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace hm_test {

void write_file(const boost::filesystem::path& path, const std::string& bytes);
std::string read_file(const boost::filesystem::path& path);

// The folder of the running test program, where helper programs are built.
boost::filesystem::path program_dir();

}  // namespace hm_test
