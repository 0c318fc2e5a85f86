// The uninstaller's texts in the current UI language, with the fall-backs for
// the languages and entries that its string table does not translate.
#pragma once

#include "hm/lang/language.hpp"
#include "uninstall/string_id.hpp"

#include <string>

namespace uninstall {

// The text of `id` in the current UI language. An untranslated language reads
// the English block; an entry "#" falls back to English, then to French. Empty
// when the string does not exist.
std::wstring localized_string(string_id id);

// Whether the string table holds the uninstaller's texts in `index`'s language.
bool is_translated(hm::lang::language_index index);

}  // namespace uninstall
