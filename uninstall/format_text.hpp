// Fills the one "%1%" placeholder of a text from the uninstaller's string
// table.
#pragma once

#include <string>
#include <string_view>

namespace uninstall {

// `format` with its "%1%" replaced by `argument` (Boost.Format rules: "%%" is
// a percent sign). A text without a placeholder comes back unchanged, so a
// translation that dropped it still shows; a malformed directive throws
// boost::io::format_error.
std::wstring format_text(const std::wstring& argument, std::wstring_view format);

}  // namespace uninstall
