#include "hm/lang/settings.hpp"

#include "hm/lang/locale.hpp"

#include <locale.h>

namespace hm::lang {
namespace {

constexpr UINT initial_code_page = 1252;

// The ANSI code page of a locale, or the system's when the locale has none
// (Unicode-only locales answer 0).
UINT ansi_code_page(LCID lcid) {
    DWORD code_page = 0;
    GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&code_page),
                   sizeof(code_page) / sizeof(wchar_t));
    return code_page != 0 ? code_page : GetACP();
}

}  // namespace

settings::settings()
    : supported(mask_of(french)),
      index(french),
      lcid(lcid_of(french)),
      code_page(initial_code_page),
      resource_module(nullptr),
      rtl(false) {
    // The locale changes of the UI thread are meant for the whole process.
    _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
    apply_locale(french);
    SetThreadLocale(lcid_of(french));
}

settings& settings::instance() {
    static settings the_settings;
    return the_settings;
}

void set_language(language_index index) {
    settings& s = settings::instance();
    if (index != s.index)
        apply_locale(index);
    s.index = index;
    s.lcid = lcid_of(index);
    s.code_page = ansi_code_page(s.lcid);
    s.resource_module = nullptr;
    s.rtl = is_rtl(index);
}

HMODULE resource_module() {
    settings& s = settings::instance();
    if (!s.resource_module)
        s.resource_module = GetModuleHandleW(nullptr);
    return s.resource_module;
}

}  // namespace hm::lang
