// The product's name as the uninstaller shows it, and the caption of its
// windows and message boxes.
#pragma once

#include <string>

namespace uninstall {

// "Brelvane", or with the product's version "Brelvane 7.07", in every
// language.
std::wstring product_display_name(bool name_only);

// The uninstaller's localized name, followed when `with_product` by an en dash
// and the product's name and version: "Uninstaller – Brelvane 7.07".
std::wstring window_caption(bool with_product);

}  // namespace uninstall
