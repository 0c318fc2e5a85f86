// Helper programs of the tests: where a test finds them, and what a helper
// was given on its command line.
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>
#include <vector>

namespace hm_test {

// hm_test::program_dir() / name, absolute: Wine names the test programs'
// folder, which lies outside every drive, "unix\..." without the "\\?\"
// that file calls need to find it.
boost::filesystem::path helper_program(const boost::filesystem::path& name);

// The running program's arguments, without its own name.
std::vector<std::wstring> program_arguments();

}  // namespace hm_test
