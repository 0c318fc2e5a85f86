// The twenty languages of the user interface, addressed by a small index in a
// fixed order that the string tables and the "HmLanguage" value share, and
// the choice of one of them for the user.
#pragma once

#include <windows.h>

#include <cstdint>

namespace hm::lang {

// 0 to 19; no operation checks the range, keeping to it is the caller's duty.
using language_index = std::int32_t;

// Bit i stands for language_index i; bits 20 to 31 mean nothing.
using language_mask = std::uint32_t;

constexpr language_index language_count = 20;
constexpr language_index french = 0;
constexpr language_index english = 1;
constexpr language_index hebrew = 16;

constexpr language_mask mask_of(language_index index) {
    return language_mask{1} << index;
}

LANGID langid_of(language_index index);

// The user's own LCID when it is of exactly this language (so that a sort
// order the user chose is kept), else the language's LANGID.
LCID lcid_of(language_index index);

// The user's language when the mask holds it, else English when the mask
// holds English, else French (even when the mask lacks French). The mask 0
// stands for the settings' supported languages.
language_index choose_language(language_mask mask);

// Whether the language is laid out right to left, as the system's font
// signature of the language tells.
bool is_rtl(language_index index);

}  // namespace hm::lang
