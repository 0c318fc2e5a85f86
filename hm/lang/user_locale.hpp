// The user's default language and locale as the system reports them, read
// through one replaceable source so that tests can play a user of any language.
#pragma once

#include <windows.h>

namespace hm::lang {

struct user_locale {
    LANGID langid;  // GetUserDefaultLangID
    LCID lcid;      // GetUserDefaultLCID
};

user_locale user_default_locale();

using user_locale_source = user_locale (*)();

// Answers the source in use before; null puts the system's own back.
user_locale_source set_user_locale_source_for_testing(user_locale_source source);

}  // namespace hm::lang
