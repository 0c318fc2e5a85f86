// Where the install log ("Uninstall.ulog") lies, and where the product's
// executable lies, which is one of the places looked at.
#pragma once

#include <boost/filesystem/path.hpp>

namespace uninstall {

// The first existing "Uninstall.ulog" beside, in this order, the uninstall
// command registered in the product's Uninstall key, the running
// uninstaller, and the product's executable; empty when there is none.
// Looks again on every call; throws std::system_error when the Uninstall
// key or its value exists but cannot be read.
boost::filesystem::path install_log_path();

// The product's executable as recorded under the maker's key, empty when it
// is not recorded or missing. Looked up on the first call and kept for the
// life of the process.
boost::filesystem::path product_exe_path();

}  // namespace uninstall
