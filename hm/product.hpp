// The maker's products by code, the names under which they are registered, and
// where the registry says a product's executable lies.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>

namespace hm {

// Defined codes use the low 16 bits: the family in bits 8 to 15, the major
// version in bits 0 to 7.
using product_code = std::uint32_t;

// The running program's product; 0, which names none, until the program sets
// it once at start-up.
extern product_code current_product;

// The name under which the product is registered ("Brelvane 7"), also the name
// of its Uninstall key. A code without a name throws std::logic_error.
std::wstring product_name(product_code code);

// The product's executable as recorded under HKLM "Software\Harkmoor", when that
// path is fully qualified and the file or folder exists; otherwise, and on any
// std::exception, the empty path.
boost::filesystem::path product_install_path(product_code code);

}  // namespace hm
