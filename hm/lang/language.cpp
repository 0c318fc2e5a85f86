#include "hm/lang/language.hpp"

#include "hm/lang/settings.hpp"
#include "hm/lang/user_locale.hpp"

#include <array>

namespace hm::lang {
namespace {

// In language_index order: French first and English second, as the string
// tables are laid out.
constexpr std::array<LANGID, language_count> langids = {
    0x040C,  // French (France)
    0x0409,  // English (United States)
    0x0407,  // German (Germany)
    0x0C0A,  // Spanish (Spain, modern sort)
    0x0816,  // Portuguese (Portugal)
    0x0413,  // Dutch (Netherlands)
    0x0406,  // Danish
    0x041F,  // Turkish
    0x0402,  // Bulgarian
    0x0418,  // Romanian
    0x0804,  // Chinese (Simplified, PRC)
    0x0410,  // Italian (Italy)
    0x0405,  // Czech
    0x0414,  // Norwegian (Bokmal)
    0x0408,  // Greek
    0x0415,  // Polish
    0x040D,  // Hebrew
    0x042A,  // Vietnamese
    0x0411,  // Japanese
    0x040E,  // Hungarian
};

constexpr language_index chinese = 10;

// Unicode-subset bit 123 of a LOCALESIGNATURE, which Windows sets for
// languages laid out right to left.
constexpr DWORD rtl_usb_word = 3;
constexpr DWORD rtl_usb_bit = DWORD{1} << 27;

// The table's language of the user's LANGID, matched by primary language
// alone; -1 when the table has none.
language_index table_language(LANGID user) {
    for (language_index index = 0; index < language_count; ++index) {
        if (PRIMARYLANGID(langids[index]) != PRIMARYLANGID(user))
            continue;
        // Only simplified Chinese is in the table: traditional Chinese users
        // (Taiwan, Hong Kong) would not read it.
        if (index == chinese && SUBLANGID(user) != SUBLANG_CHINESE_SIMPLIFIED &&
            SUBLANGID(user) != SUBLANG_CHINESE_SINGAPORE)
            return -1;
        return index;
    }
    return -1;
}

}  // namespace

LANGID langid_of(language_index index) {
    return langids[index];
}

LCID lcid_of(language_index index) {
    const LCID user = user_default_locale().lcid;
    const LANGID langid = langid_of(index);
    return LANGIDFROMLCID(user) == langid ? user : MAKELCID(langid, SORT_DEFAULT);
}

language_index choose_language(language_mask mask) {
    if (mask == 0)
        mask = settings::instance().supported;
    const language_index fallback = (mask & mask_of(english)) ? english : french;
    const language_index user = table_language(user_default_locale().langid);
    return user >= 0 && (mask & mask_of(user)) ? user : fallback;
}

bool is_rtl(language_index index) {
    LOCALESIGNATURE signature{};
    if (GetLocaleInfoW(langid_of(index), LOCALE_FONTSIGNATURE, reinterpret_cast<LPWSTR>(&signature),
                       sizeof(signature) / sizeof(wchar_t)) != 0)
        return (signature.lsUsb[rtl_usb_word] & rtl_usb_bit) != 0;
    return index == hebrew;
}

}  // namespace hm::lang
