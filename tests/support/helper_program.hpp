// The path of a helper program of the tests, usable by every file and
// process call (copying it, starting it).
#pragma once

#include <boost/filesystem/path.hpp>

namespace hm_test {

// hm_test::program_dir() / name, absolute: Wine names the test programs'
// folder, which lies outside every drive, "unix\..." without the "\\?\"
// that file calls need to find it.
boost::filesystem::path helper_program(const boost::filesystem::path& name);

}  // namespace hm_test
