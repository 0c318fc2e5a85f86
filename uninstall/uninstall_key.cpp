/*
 * Builds the registry path of the running product's uninstall entry.
 */
#include "uninstall/uninstall_key.hpp"

#include "hm/product.hpp"

namespace uninstall {

std::wstring product_uninstall_key() {
    return std::wstring(uninstall_parent_key) + L'\\' + hm::product_name(hm::current_product);
}

}  // namespace uninstall
