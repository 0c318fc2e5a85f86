// Where the product's uninstall entry lives under HKEY_LOCAL_MACHINE (in the
// 32-bit view): the parent key of every program's entry, and the product's
// own key below it, named after the product's registered name.
#pragma once

#include <string>

namespace uninstall {

inline constexpr wchar_t uninstall_parent_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Throws std::logic_error when the running product is not in the catalogue.
std::wstring product_uninstall_key();

}  // namespace uninstall
