// The C++ and C run-time locales of a user-interface language: text
// categories follow the language, numbers keep the neutral "C" rules.
#pragma once

#include "hm/lang/language.hpp"

#include <locale>
#include <string>

namespace hm::lang {

// The Windows locale name of the language ("de-DE"), or the user's own
// regional variant when the user speaks it ("fr-CA"); empty when the system
// knows none.
std::string locale_name(language_index index);

// The current global locale with collate, ctype, monetary and time taken from
// the language's name. A name the library rejects (mingw's libstdc++ knows
// only "C") falls back to the user's default locale "", then to "C"; nothing
// is thrown for it.
std::locale make_locale(language_index index);

// Points the global std::locale and the run-time library's setlocale locale
// at the language for text, leaving numbers to "C".
void apply_locale(language_index index);

// The same for a Windows locale name ("en-US"); "" stands for the user's
// default. Names the libraries reject fall back as above.
std::locale make_locale(const std::string& name);
void apply_locale(const std::string& name);

}  // namespace hm::lang
