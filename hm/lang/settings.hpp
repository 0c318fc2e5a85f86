// The current user-interface language, with what follows from it: its LCID,
// its ANSI code page, the module that holds the UI resources and the reading
// direction. One process-wide instance, built on first use.
#pragma once

#include "hm/lang/language.hpp"

#include <windows.h>

#include <cstdint>

namespace hm::lang {

struct settings {
    language_mask supported;  // only choose_language(0) reads it
    language_index index;
    std::uint32_t lcid;
    UINT code_page;
    HMODULE resource_module;  // null: look it up again, see resource_module()
    bool rtl;

    // The first call makes French current, points the locales at it and sets
    // the thread locale once (CP_THREAD_ACP follows it); it never throws for
    // a locale the run-time libraries reject.
    static settings& instance();

    settings(const settings&) = delete;
    settings& operator=(const settings&) = delete;

private:
    settings();
};

// Makes a language current. The locales are applied again only when the
// index changes; everything else is worked out again on every call. The
// thread locale is left as the first use set it.
void set_language(language_index index);

// The module to search first for strings and dialogs: always the executable
// here, but looked up again after each change of language.
HMODULE resource_module();

}  // namespace hm::lang
