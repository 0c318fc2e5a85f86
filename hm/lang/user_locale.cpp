/*
 * Every read of the user's default language and locale goes through one swappable function
 * pointer, which starts as the system query and which tests may replace and later restore.
 */
#include "hm/lang/user_locale.hpp"

namespace hm::lang {
namespace {

user_locale system_user_locale() {
    return {GetUserDefaultLangID(), GetUserDefaultLCID()};
}

user_locale_source current_source = &system_user_locale;

}  // namespace

user_locale user_default_locale() {
    return current_source();
}

user_locale_source set_user_locale_source_for_testing(user_locale_source source) {
    const user_locale_source previous = current_source;
    current_source = source ? source : &system_user_locale;
    return previous;
}

}  // namespace hm::lang
