#include "uninstall/captions.hpp"

#include "uninstall/localized_string.hpp"

namespace uninstall {

namespace {

const wchar_t product_name[] = L"Brelvane";
// The product's own version, which the uninstaller's version block does not
// carry: that one numbers the uninstaller.
const wchar_t product_version[] = L"7.07";
const wchar_t caption_separator[] = L" \u2013 ";

}  // namespace

std::wstring product_display_name(bool name_only)
{
    std::wstring name = product_name;
    if (!name_only)
        name.append(L" ").append(product_version);
    return name;
}

std::wstring window_caption(bool with_product)
{
    auto caption = localized_string(text::uninstaller_name);
    if (with_product)
        caption.append(caption_separator).append(product_display_name(false));
    return caption;
}

}  // namespace uninstall
