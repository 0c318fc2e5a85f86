#include "uninstall/uninstaller.hpp"

#include "hm/app/names.hpp"
#include "hm/application_id.hpp"
#include "hm/product.hpp"

namespace uninstall {
namespace {

// Family 3 (Brelvane), major version 7.
constexpr hm::product_code this_product = 0x0307;

}  // namespace

uninstaller& uninstaller::instance() {
    static uninstaller the_uninstaller;
    return the_uninstaller;
}

// Not owned at first: the start-up checks take it, and find out that way
// whether the product or another copy is running.
uninstaller::uninstaller()
    : mutex(hm::app::application_mutex_name(hm::application_id()).c_str(), false, true) {
    hm::current_product = this_product;
}

}  // namespace uninstall
