#include "hm/lang/locale.hpp"

#include "hm/code_page.hpp"
#include "hm/lang/user_locale.hpp"

#include <windows.h>

#include <clocale>
#include <exception>

namespace hm::lang {
namespace {

// The library's own constants: their bits differ between run-time libraries.
constexpr std::locale::category text_categories =
    std::locale::collate | std::locale::ctype | std::locale::monetary | std::locale::time;

// In the order the run-time library is pointed at the language; LC_NUMERIC
// stays "C" so that "." remains the decimal point in every language.
constexpr int crt_text_categories[] = {LC_CTYPE, LC_COLLATE, LC_TIME, LC_MONETARY};

}  // namespace

std::string locale_name(language_index index) {
    LCID lcid = lcid_of(index);
    const user_locale user = user_default_locale();
    // A user who speaks the language keeps the regional variant of the
    // user's own locale. The user's LCID names the same locale that
    // LOCALE_USER_DEFAULT would.
    if (PRIMARYLANGID(user.langid) == PRIMARYLANGID(LANGIDFROMLCID(lcid)))
        lcid = user.lcid;
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    const int length = LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0);
    if (length <= 0)
        return {};
    return hm::w2a(name, name + length - 1);
}

std::locale make_locale(language_index index) {
    return make_locale(locale_name(index));
}

std::locale make_locale(const std::string& name) {
    const std::locale base;
    for (const std::string& candidate : {name, std::string()}) {
        try {
            return std::locale(base, candidate.c_str(), text_categories);
        } catch (const std::exception&) {
        }
    }
    return std::locale(base, std::locale::classic(), text_categories);
}

void apply_locale(language_index index) {
    std::string name;
    try {
        name = locale_name(index);
    } catch (const std::exception&) {
    }
    apply_locale(name);
}

void apply_locale(const std::string& name) {
    std::locale::global(std::locale(std::locale(), make_locale(name), text_categories));
    std::setlocale(LC_ALL, "C");
    for (const int category : crt_text_categories) {
        // msvcrt takes only "Language_Country" names, not "fr-FR": its
        // own default for the user is the nearest it accepts.
        if (!std::setlocale(category, name.c_str()))
            std::setlocale(category, "");
    }
}

}  // namespace hm::lang
