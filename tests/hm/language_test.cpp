#include "hm/lang/language.hpp"
#include "hm/lang/locale.hpp"
#include "hm/lang/settings.hpp"
#include "hm/lang/user_locale.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string>

namespace {

using hm::lang::language_index;
using hm::lang::language_mask;

// The mask of the languages the uninstaller has texts for.
constexpr language_mask uninstaller_languages = 0xBCEBF;

// Plays a user of another language while it lives; the system's locale
// functions still answer for the real user of the prefix.
class fake_user {
public:
    explicit fake_user(LANGID langid, LCID lcid = 0) {
        current = {langid, lcid ? lcid : MAKELCID(langid, SORT_DEFAULT)};
        previous_ = hm::lang::set_user_locale_source_for_testing([] { return current; });
    }
    fake_user(const fake_user&) = delete;
    fake_user& operator=(const fake_user&) = delete;
    ~fake_user() { hm::lang::set_user_locale_source_for_testing(previous_); }

private:
    static inline hm::lang::user_locale current{};
    hm::lang::user_locale_source previous_;
};

// Every test leaves the locales and the language as it found them.
class language : public ::testing::Test {
protected:
    void TearDown() override {
        hm::lang::set_language(hm::lang::french);
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
};

struct choice_case {
    LANGID user;
    language_mask mask;
    language_index expected;
};

TEST_F(language, choose_language_table) {
    const choice_case cases[] = {
        {0x0413, uninstaller_languages, 5},   // Dutch, in the mask
        {0x0813, uninstaller_languages, 5},   // Dutch (Belgium): the primary language decides
        {0x0406, uninstaller_languages, 1},   // Danish, not in the mask: English
        {0x0419, uninstaller_languages, 1},   // Russian, not in the table: English
        {0x0804, uninstaller_languages, 10},  // Chinese (PRC)
        {0x1004, uninstaller_languages, 10},  // Chinese (Singapore)
        {0x0404, uninstaller_languages, 1},   // Chinese (Taiwan) reads no simplified Chinese
        {0x0C04, uninstaller_languages, 1},   // Chinese (Hong Kong) neither
        {0x040D, uninstaller_languages, 16},  // Hebrew
        {0x0411, uninstaller_languages, 1},   // Japanese, not in the mask
        {0x0C0C, uninstaller_languages, 0},   // French (Canada)
        {0x0409, 0x4, 0},                     // German only: French, although not in the mask
        {0x0419, 0x4, 0},
        {0x0807, 0x4, 2},                     // German (Switzerland)
        {0x040C, 0x2, 1},                     // French not in the mask: English
        {0x0409, 0xFFF00001, 0},              // bits 20 to 31 mean nothing
        {0x0409, 0, 0},                       // 0: the supported languages, French only
        {0x040C, 0, 0},
        {0x0407, 0, 0},
    };
    for (const choice_case& c : cases) {
        fake_user user(c.user);
        EXPECT_EQ(hm::lang::choose_language(c.mask), c.expected)
            << std::hex << "user 0x" << c.user << " mask 0x" << c.mask;
    }
}

TEST_F(language, every_language_is_chosen_for_its_own_users) {
    for (language_index index = 0; index < hm::lang::language_count; ++index) {
        fake_user user(hm::lang::langid_of(index));
        EXPECT_EQ(hm::lang::choose_language(0xFFFFF), index);
    }
}

TEST_F(language, locale_names_of_the_table) {
    // A Russian user speaks none of them, so each is named by its own LANGID.
    const char* const names[hm::lang::language_count] = {
        "fr-FR", "en-US", "de-DE", "es-ES", "pt-PT", "nl-NL", "da-DK", "tr-TR", "bg-BG", "ro-RO",
        "zh-CN", "it-IT", "cs-CZ", "nb-NO", "el-GR", "pl-PL", "he-IL", "vi-VN", "ja-JP", "hu-HU",
    };
    fake_user user(0x0419);
    for (language_index index = 0; index < hm::lang::language_count; ++index)
        EXPECT_EQ(hm::lang::locale_name(index), names[index]) << index;
}

struct variant_case {
    LANGID user;
    language_index index;
    const char* expected;
};

TEST_F(language, a_user_who_speaks_the_language_keeps_the_regional_variant) {
    const variant_case cases[] = {
        {0x0C0C, 0, "fr-CA"},
        {0x0809, 1, "en-GB"},
        {0x0807, 2, "de-CH"},
        {0x1004, 10, "zh-SG"},
        {0x0404, 10, "zh-TW"},  // not chosen for Taiwan, but named after it when asked for
        {0x0C0C, 1, "en-US"},
    };
    for (const variant_case& c : cases) {
        fake_user user(c.user);
        EXPECT_EQ(hm::lang::locale_name(c.index), c.expected) << std::hex << c.user << std::dec << " " << c.index;
    }
}

struct current_case {
    LCID user;
    language_index index;
    LCID lcid;
    UINT code_page;
    bool rtl;
};

TEST_F(language, set_language_works_out_lcid_code_page_and_direction) {
    const current_case cases[] = {
        {0x0C0C, 0, 0x040C, 1252, false},   // French (Canada) is not the table's French
        {0x10407, 2, 0x10407, 1252, false}, // the German user's phone-book sort is kept
        {0x0409, 2, 0x0407, 1252, false},
        {0x0409, 16, 0x040D, 1255, true},
        {0x040D, 16, 0x040D, 1255, true},
        {0x0409, 10, 0x0804, 936, false},
        {0x0409, 18, 0x0411, 932, false},
        {0x0409, 8, 0x0402, 1251, false},
        {0x0409, 14, 0x0408, 1253, false},
        {0x0409, 7, 0x041F, 1254, false},
        {0x0409, 17, 0x042A, 1258, false},
        {0x0409, 12, 0x0405, 1250, false},
    };
    for (const current_case& c : cases) {
        fake_user user(LANGIDFROMLCID(c.user), c.user);
        hm::lang::set_language(c.index);
        const hm::lang::settings& s = hm::lang::settings::instance();
        EXPECT_EQ(s.index, c.index);
        EXPECT_EQ(s.lcid, c.lcid) << std::hex << c.user << std::dec << " " << c.index;
        EXPECT_EQ(s.code_page, c.code_page) << c.index;
        EXPECT_EQ(s.rtl, c.rtl) << c.index;
        EXPECT_EQ(s.supported, 1u);
    }
}

TEST_F(language, only_hebrew_reads_right_to_left) {
    for (language_index index = 0; index < hm::lang::language_count; ++index)
        EXPECT_EQ(hm::lang::is_rtl(index), index == hm::lang::hebrew) << index;
}

TEST_F(language, the_resource_module_is_looked_up_again_after_each_change) {
    const HMODULE executable = GetModuleHandleW(nullptr);
    hm::lang::set_language(1);
    EXPECT_EQ(hm::lang::settings::instance().resource_module, nullptr);
    EXPECT_EQ(hm::lang::resource_module(), executable);
    EXPECT_EQ(hm::lang::settings::instance().resource_module, executable);
    // The same language again resets it too.
    hm::lang::set_language(1);
    EXPECT_EQ(hm::lang::settings::instance().resource_module, nullptr);
    EXPECT_EQ(hm::lang::resource_module(), executable);
}

// Marks the global locale's collate category, which applying a language
// replaces, and its numeric category, which it keeps.
struct marker_collate : std::collate<wchar_t> {};
struct comma_numpunct : std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
};

bool global_has_marker() {
    return dynamic_cast<const marker_collate*>(&std::use_facet<std::collate<wchar_t>>(std::locale())) != nullptr;
}

std::string crt_locale(int category) {
    const char* const name = std::setlocale(category, nullptr);
    return name ? name : "(null)";
}

TEST_F(language, set_language_applies_the_locales_only_on_a_change) {
    fake_user user(0x0409);
    hm::lang::set_language(1);
    std::locale::global(std::locale(std::locale(), new marker_collate));
    std::setlocale(LC_COLLATE, "C");

    hm::lang::set_language(1);
    EXPECT_TRUE(global_has_marker());
    EXPECT_EQ(crt_locale(LC_COLLATE), "C");

    hm::lang::set_language(2);
    EXPECT_FALSE(global_has_marker());
    EXPECT_NE(crt_locale(LC_COLLATE), "C");
}

TEST_F(language, applying_a_language_keeps_c_number_rules) {
    // German names a comma as its decimal point in both run-time libraries'
    // full locales; the run-time library falls back to the user's default
    // ("de-DE" is not a name msvcrt accepts).
    fake_user user(0x0407);
    std::locale::global(std::locale(std::locale(), new comma_numpunct));
    std::locale::global(std::locale(std::locale(), new marker_collate));

    hm::lang::apply_locale(2);

    EXPECT_FALSE(global_has_marker());
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
    EXPECT_EQ(crt_locale(LC_NUMERIC), "C");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    for (const int category : {LC_CTYPE, LC_COLLATE, LC_TIME, LC_MONETARY})
        EXPECT_NE(crt_locale(category), "C") << category;
}

TEST_F(language, no_language_makes_a_locale_throw) {
    for (const LANGID user_langid : {LANGID{0x0409}, LANGID{0x0C0C}, LANGID{0x040D}}) {
        fake_user user(user_langid);
        for (language_index index = 0; index < hm::lang::language_count; ++index) {
            EXPECT_NO_THROW(hm::lang::make_locale(index)) << index;
            EXPECT_NO_THROW(hm::lang::apply_locale(index)) << index;
            EXPECT_NO_THROW(hm::lang::set_language(index)) << index;
        }
    }
}

TEST_F(language, a_user_default_the_library_rejects_falls_back_to_c) {
    // mingw's libstdc++ takes its default "" from LC_ALL and knows only "C";
    // the prefix sets LC_ALL=C for every program, a user's system need not.
    const char* const saved = std::getenv("LC_ALL");
    const std::string saved_value = saved ? saved : "";
    ASSERT_EQ(_putenv_s("LC_ALL", "de_DE.UTF-8"), 0);
    EXPECT_THROW(std::locale(""), std::runtime_error);

    fake_user user(0x0407);
    EXPECT_NO_THROW(hm::lang::make_locale(2));
    EXPECT_NO_THROW(hm::lang::set_language(2));
    EXPECT_EQ(hm::lang::settings::instance().index, 2);
    EXPECT_EQ(std::locale().name(), "C");

    _putenv_s("LC_ALL", saved_value.c_str());
}

// Runs in processes of its own, started by ctest with LC_ALL set to a Unix
// locale that Wine turns into the user's Windows locale; HM_TEST_USER_LOCALE
// names the row expected.
struct user_case {
    const char* unix_locale;
    language_index index;
    LCID lcid;
    UINT code_page;
    bool rtl;
    const char* locale_name;
};

TEST(user_environment, the_process_sees_its_users_language) {
    const char* const expected_locale = std::getenv("HM_TEST_USER_LOCALE");
    if (!expected_locale)
        GTEST_SKIP() << "runs in the processes that language_test.cmake adds";
    const user_case cases[] = {
        {"de_DE", 2, 0x0407, 1252, false, "de-DE"},
        {"fr_CA", 0, 0x040C, 1252, false, "fr-CA"},  // the table's French, the user's regional locale
        {"he_IL", 16, 0x040D, 1255, true, "he-IL"},
    };
    const user_case* row = nullptr;
    for (const user_case& c : cases)
        if (std::string(c.unix_locale) == expected_locale)
            row = &c;
    ASSERT_NE(row, nullptr) << expected_locale;

    // The first use points everything at French, whatever the user speaks,
    // and takes the thread locale from it.
    const hm::lang::settings& s = hm::lang::settings::instance();
    const LCID first_lcid = s.lcid;
    EXPECT_EQ(first_lcid, 0x040Cu);
    EXPECT_EQ(GetThreadLocale(), first_lcid);

    const language_index chosen = hm::lang::choose_language(uninstaller_languages);
    EXPECT_EQ(chosen, row->index);
    hm::lang::set_language(chosen);
    EXPECT_EQ(s.index, row->index);
    EXPECT_EQ(s.lcid, row->lcid);
    EXPECT_EQ(s.code_page, row->code_page);
    EXPECT_EQ(s.rtl, row->rtl);
    EXPECT_EQ(hm::lang::locale_name(chosen), row->locale_name);
    // The thread locale, and with it CP_THREAD_ACP, stays that of the first use.
    EXPECT_EQ(GetThreadLocale(), first_lcid);
    // msvcrt rejects the Windows name and takes the user's default, whose
    // name ends in its code page.
    const std::string ctype = crt_locale(LC_CTYPE);
    const std::string suffix = "." + std::to_string(row->code_page);
    EXPECT_TRUE(ctype.size() > suffix.size() && ctype.compare(ctype.size() - suffix.size(), suffix.size(), suffix) == 0)
        << ctype;
    EXPECT_EQ(crt_locale(LC_NUMERIC), "C");
}

}  // namespace
