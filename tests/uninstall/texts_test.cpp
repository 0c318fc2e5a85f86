/*
 * Checks the uninstaller's string table and the functions that read, format and show its texts.
 * The parameterised string_table suite walks all twenty language_case rows, checking which
 * resource block each id sits in, what it stores, and what localized_string and window_caption
 * return while that language is current; current_language sets the language and always restores
 * French. The untranslated_entry cases use the entries of texts_test.rc to trace how a "#" entry
 * falls back to English and then French, while a missing entry stays empty. format_text is checked
 * on its own and on a table text. show_system_error is driven through box_answer on another
 * thread, and through the debugger output when no box can be made.
 */
#include "hm/error.hpp"
#include "hm/lang/settings.hpp"
#include "hm/ui/hooks.hpp"
#include "hm/utf8.hpp"
#include "support/debug_output.hpp"
#include "support/dialog_driver.hpp"
#include "support/wine.hpp"
#include "uninstall/texts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

using hm::lang::language_index;
using hm_test::box_answer;
using uninstall::string_id;

// Every id of the table, in the order of language_case::texts.
const std::array<string_id, 12> text_ids{1000, 1001, 1002, 1003, 1004, 1100, 1101, 1102, 1103, 1104, 1105, 1109};

// One row per language of the table, used as the parameter of string_table.
struct language_case {
    const char* name;
    language_index index;
    LANGID langid;     // the language the blocks are stored under
    int block_offset;  // added to the French id
    // By text_ids, as stored and read; none for a language that is not
    // translated.
    std::vector<const wchar_t*> texts;
    // The entries that an untranslated language stores a text of its own
    // for, which no one reads; all its others are "#".
    std::vector<string_id> own_entries;
};

// Lets gtest print a failing parameter by its language name instead of by its bytes.
void PrintTo(const language_case& c, std::ostream* out) { *out << c.name; }

// Rows are in language_index order, from 0 to 19. Block offsets do not follow that order: Chinese
// at index 10 uses 9000, and Italian at index 11 uses 5000. A row with empty texts is
// untranslated.
const language_case languages[] = {
    {"French", 0, 0x040C, 0, {
      L"Désinstalleur",
      L"OK",
      L"Annuler",
      L"À propos de '%1%'",
      L"Désinstaller",
      L"Vous devez disposer de privilèges d'administrateur sur cet ordinateur pour pouvoir effectuer la désinstallation.",
      L"Vous devez fermer '%1%' avant de poursuivre la désinstallation.",
      L"Désinstallation de '%1%'.",
      L"Conserver les paramètres personnels",
      L"Désinstallation en cours. Veuillez patientez...",
      L"Êtes-vous sûr de vouloir supprimer %1% de votre ordinateur ?",
      L"Une erreur inconnue s'est produite."}},
    {"English", 1, 0x0409, 1000, {
      L"Uninstaller",
      L"OK",
      L"Cancel",
      L"About '%1%'",
      L"Uninstall",
      L"You should have Administrator Rights in order to proceed to Uninstallation.",
      L"You should close '%1%' before continuing Uninstallation.",
      L"'%1%' Uninstallation.",
      L"Keep private Parameters.",
      L"Uninstalling. Please wait...",
      L"Do you confirm %1% Uninstallation?",
      L"An unknown error has occurred."}},
    {"German", 2, 0x0407, 2000, {
      L"Deinstallierer",
      L"OK",
      L"Abbrechen",
      L"Info über '%1%'",
      L"Deinstallieren",
      L"Sie benötigen Administratoren Rechte, um fortzufahren.",
      L"Sie müssen '%1%' schliessen, um fortfahren zu können.",
      L"'%1%' Deinstallation.",
      L"Behalte persönliche Einstellungen.",
      L"Deinstallation läuft. Bitte etwas Geduld...",
      L"Wollen Sie %1% wirklich von Ihrem PC entfernen ?",
      L"Ein unerwarteter Fehler ist aufgetreten."}},
    {"Spanish", 3, 0x0C0A, 3000, {
      L"Desinstalar",
      L"Aceptar",
      L"Cancelar",
      L"Acerca de '%1%'",
      L"Desinstalar",
      L"Para poder desinstalar, debe tener privilegios de Administrador.",
      L"Debe cerrar '%1%' Antes de proseguir la desinstalación.",
      L"Desinstalación de '%1%'.",
      L"Mantener los parámetros personales.",
      L"Desinstalación en curso. Por favor, espere...",
      L"Confirma la desinstalación de '%1%' en su PC ?",
      L"Se encontró un error desconocido."}},
    {"Portuguese", 4, 0x0816, 4000, {
      L"Desinstalar",
      L"OK",
      L"Cancelar",
      L"Acerca de '%1%'",
      L"Desinstalar",
      L"Para desinstalar o Software deve ter Direitos de Administrador sobre o PC.",
      L"Deve fechar '%1%' antes de continuar coma desisntalação.",
      L"Desinstalação de '%1%'.",
      L"Não suprimir os parâmetros pessoais.",
      L"Desisntalação em curso. Queira aguardar...",
      L"Tem a certeza de querer suprimir %1% do seu PC ?",
      L"Ocorreu um erro desconhecido."}},
    {"Dutch", 5, 0x0413, 6000, {}, {1000, 1001, 1002, 1003}},
    {"Danish", 6, 0x0406, 7000, {}, {1000, 1001, 1002, 1003}},
    {"Turkish", 7, 0x041F, 8000, {
      L"Kaldır",
      L"Tamam",
      L"İptal",
      L"'%1%' Hakkında",
      L"Kaldır",
      L"Kaldırma işlemine devam edebilmek için Admin Yetkilerine sahip olmanız gerekir.",
      L"Kaldırma işlemine devam edebilmek için ‘%1%’ kapatmalısınız.",
      L"Kaldırılıyor ‘%1%’.",
      L"Kişisel Parametreleri sakla.",
      L"Kadırılıyor. Lütfen bekleyin.",
      L"‘%1%’ kaldırma işlemini onaylıyor musunuz ?",
      L"Bilinmeyen bir hata oluştu."}},
    {"Bulgarian", 8, 0x0402, 10000, {}, {}},
    {"Romanian", 9, 0x0418, 11000, {
      L"Dezinstaleaza",
      L"OK",
      L"Anuleaza",
      L"Despre '%1%'",
      L"Dezinstaleaza",
      L"Trebuie sa aveti drepturi de Administrator pentru a efectua dezinstalarea.",
      L"Trebuie sa inchideti '%1%' pentru a continua dezinstalarea.",
      L"Dezinstalare '%1%'.",
      L"Pastreaza datele private",
      L"Dezinstalare in derulare. Asteptati...",
      L"Confirmati dezinstalarea %1% ?",
      L"O eroare necunoscuta s-a produs."}},
    {"Chinese", 10, 0x0804, 9000, {}, {}},
    {"Italian", 11, 0x0410, 5000, {
      L"Disinstallazione",
      L"OK",
      L"Annulla",
      L"Informazioni su '%1%'",
      L"Disinstalla",
      L"Devi avere i diritti di Amministratore per poter disinstallare il Software.",
      L"Devi chiudere '%1%' per continuare la disinstallazione.",
      L"Disinstallazione di '%1%'.",
      L"Mantieni i parametri personalizzati",
      L"Stò disinstallando. Attendere prego...",
      L"Confermi la disinstallazione di '%1%' ?",
      L"Errore sconosciuto."}},
    {"Czech", 12, 0x0405, 12000, {}, {1001, 1002, 1003}},
    {"Norwegian", 13, 0x0414, 13000, {}, {1001, 1002, 1003}},
    {"Greek", 14, 0x0408, 14000, {}, {}},
    {"Polish", 15, 0x0415, 15000, {}, {}},
    {"Hebrew", 16, 0x040D, 16000, {}, {1001, 1002, 1003}},
    {"Vietnamese", 17, 0x042A, 17000, {}, {}},
    {"Japanese", 18, 0x0411, 18000, {}, {}},
    {"Hungarian", 19, 0x040E, 19000, {}, {}},
};

// Relies on English being the second row, at index 1.
const language_case& english_case() { return languages[1]; }

// Makes a language current for one test and French again afterwards.
class current_language {
public:
    // Copying is deleted so that each object restores French exactly once, in its destructor.
    explicit current_language(language_index index) { hm::lang::set_language(index); }
    current_language(const current_language&) = delete;
    current_language& operator=(const current_language&) = delete;
    // Later tests assume French is current, so it is restored even when an expectation fails.
    ~current_language() { hm::lang::set_language(hm::lang::french); }
};

// Appends each language that EnumResourceLanguagesW reports; returning TRUE lets the enumeration
// go on to the next.
BOOL CALLBACK add_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found)
{
    reinterpret_cast<std::vector<LANGID>*>(found)->push_back(language);
    return TRUE;
}

// Every language that string block `block` of this program is stored under.
std::vector<LANGID> block_languages(WORD block)
{
    std::vector<LANGID> found;
    // The result is ignored: a block with no entries leaves the vector empty, which then fails the
    // comparison with the single expected language.
    EnumResourceLanguagesW(GetModuleHandleW(nullptr), RT_STRING, MAKEINTRESOURCEW(block), add_language,
                           reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// The text stored under `id`, as the system's own loader finds it.
std::wstring stored_text(UINT id)
{
    const wchar_t* text = nullptr;
    // With a buffer length of zero, LoadStringW stores a pointer to the resource text itself and
    // returns its length. That text is not null-terminated, so the string is built from the
    // length.
    auto length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    // A missing id and an empty text both read as an empty string.
    return length > 0 ? std::wstring(text, length) : std::wstring{};
}

class string_table : public testing::TestWithParam<language_case> {};

TEST_P(string_table, stores_every_id_in_a_block_of_the_language_alone) {
    const auto& c = GetParam();
    for (auto id : text_ids) {
        // String resources are stored sixteen to a block, and block n holds ids (n-1)*16 to
        // n*16-1. For example, English "OK" is 1001+1000=2001, and 2001/16+1 gives block 126.
        auto block = static_cast<WORD>((id + c.block_offset) / 16 + 1);
        // Exactly one language per block: the block must not also be stored under a neutral or
        // second language.
        EXPECT_EQ(block_languages(block), std::vector<LANGID>{c.langid}) << "id " << id + c.block_offset;
    }
}

TEST_P(string_table, stores_the_texts_of_the_language_and_hash_for_the_untranslated) {
    const auto& c = GetParam();
    for (std::size_t i = 0; i < text_ids.size(); ++i) {
        auto id = text_ids[i];
        auto text = stored_text(id + c.block_offset);
        // A translated language must store exactly its own texts.
        if (!c.texts.empty()) {
            EXPECT_EQ(text, c.texts[i]) << "id " << id + c.block_offset;
        } else if (std::find(c.own_entries.begin(), c.own_entries.end(), id) != c.own_entries.end()) {
            EXPECT_NE(text, L"#") << "id " << id + c.block_offset;
            EXPECT_FALSE(text.empty()) << "id " << id + c.block_offset;
        } else {
            EXPECT_EQ(text, L"#") << "id " << id + c.block_offset;
        }
    }
}

TEST_P(string_table, reads_the_languages_own_texts_or_english_throughout) {
    const auto& c = GetParam();
    // An untranslated language reads the English texts throughout, not a mix with its "#" entries.
    const auto& expected = c.texts.empty() ? english_case().texts : c.texts;
    current_language language(c.index);
    // is_translated must agree with whether the row lists texts.
    EXPECT_EQ(uninstall::is_translated(c.index), !c.texts.empty());
    for (std::size_t i = 0; i < text_ids.size(); ++i)
        EXPECT_EQ(uninstall::localized_string(text_ids[i]), expected[i]) << "id " << text_ids[i];
}

TEST_P(string_table, captions_add_an_en_dash_and_the_product_with_its_version) {
    const auto& c = GetParam();
    const auto& expected = c.texts.empty() ? english_case().texts : c.texts;
    current_language language(c.index);
    // Without the product, the caption is just the language's first text (id 1000).
    EXPECT_EQ(uninstall::window_caption(false), expected[0]);
    // With the product, the caption adds a space, an en dash (U+2013), a space and "Brelvane
    // 7.07".
    EXPECT_EQ(uninstall::window_caption(true), std::wstring{expected[0]} + L" \u2013 Brelvane 7.07");
}

// Names each instance after its language, so a failure reads as
// every_language/string_table.<test>/French.
INSTANTIATE_TEST_SUITE_P(every_language, string_table, testing::ValuesIn(languages),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(is_translated, nothing_outside_the_twenty_languages) {
    // One index below range, one just past the last index (19), and one further out.
    for (language_index index : {-1, 20, 31})
        EXPECT_FALSE(uninstall::is_translated(index)) << index;
}

// Entries of texts_test.rc: French 1040 to 1042 "texte français"; English
// 2040 "#", 2041 "English text"; German 3040 and 3041 "#"; nothing else.
struct fallback_case {
    const char* name;
    language_index language;
    string_id id;
    const wchar_t* expected;
};

void PrintTo(const fallback_case& c, std::ostream* out) { *out << c.name; }

class untranslated_entry : public testing::TestWithParam<fallback_case> {};

// The id is read as it would be by the current language, which adds its block offset. For example,
// German (offset 2000) reads 1041 as 3041, finds "#", and takes English 2041, "English text".
TEST_P(untranslated_entry, falls_back_to_english_then_french) {
    const auto& c = GetParam();
    current_language language(c.language);
    EXPECT_EQ(uninstall::localized_string(c.id), c.expected);
}

const fallback_case fallback_cases[] = {
    // German is 2, Danish (untranslated) 6.
    {"german_hash_reads_english", 2, 1041, L"English text"},
    {"german_and_english_hash_read_french", 2, 1040, L"texte français"},
    {"english_hash_reads_french", 1, 1040, L"texte français"},
    {"an_untranslated_language_takes_the_same_road", 6, 1040, L"texte français"},
    // Only "#" falls back: a missing string is empty.
    {"a_missing_german_entry_is_empty", 2, 1042, L""},
    {"a_missing_id_is_empty", 0, 1050, L""},
};

INSTANTIATE_TEST_SUITE_P(fixture_table, untranslated_entry, testing::ValuesIn(fallback_cases),
                         [](const auto& info) { return std::string{info.param.name}; });

struct format_case {
    const char* name;
    const wchar_t* format;
    const wchar_t* argument;
    const wchar_t* expected;
};

void PrintTo(const format_case& c, std::ostream* out) { *out << c.name; }

class format_text : public testing::TestWithParam<format_case> {};

TEST_P(format_text, fills_the_placeholder) {
    const auto& c = GetParam();
    // The argument comes first and the format second.
    EXPECT_EQ(uninstall::format_text(c.argument, c.format), c.expected);
}

const format_case format_cases[] = {
    {"placeholder_in_the_middle", L"Do you confirm %1% Uninstallation?", L"Brelvane",
     L"Do you confirm Brelvane Uninstallation?"},
    {"placeholder_at_the_start", L"'%1%' Uninstallation.", L"Brelvane 7.07", L"'Brelvane 7.07' Uninstallation."},
    {"placeholder_alone", L"%1%", L"x", L"x"},
    {"no_placeholder_keeps_the_text", L"Keep private Parameters.", L"Brelvane", L"Keep private Parameters."},
    {"empty_text", L"", L"Brelvane", L""},
    {"the_argument_is_not_formatted_again", L"'%1%'", L"50% %1%", L"'50% %1%'"},
    {"a_doubled_percent_is_one", L"100%% %1%", L"x", L"100% x"},
    {"non_latin_text", L"\u2018%1%\u2019 kaldırma", L"Brelvane", L"\u2018Brelvane\u2019 kaldırma"},
};

INSTANTIATE_TEST_SUITE_P(texts, format_text, testing::ValuesIn(format_cases),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(format_text_of_the_table, fills_the_confirmation_of_the_current_language) {
    // With English current, the table's confirmation text fills in the product's display name.
    current_language language(hm::lang::english);
    EXPECT_EQ(uninstall::format_text(uninstall::product_display_name(true),
                                     uninstall::localized_string(uninstall::text::confirm_uninstall)),
              L"Do you confirm Brelvane Uninstallation?");
}

// Every box below is answered by a box_answer on another thread, which gives
// up after its timeout.
struct error_box_case {
    const char* name;
    DWORD code;
};

void PrintTo(const error_box_case& c, std::ostream* out) { *out << c.name; }

class show_system_error : public testing::TestWithParam<error_box_case> {};

TEST_P(show_system_error, shows_the_systems_text_under_the_application_title_with_an_exclamation_icon) {
    const auto& c = GetParam();
    // The watcher answers the first box it sees on this thread with IDOK and records what that box
    // showed.
    box_answer watcher(GetCurrentThreadId(), IDOK);
    uninstall::show_system_error(c.code);
    // finish() returns nothing when no box appeared before the timeout.
    const auto seen = watcher.finish();

    ASSERT_TRUE(seen) << "no box was shown";
    // The box shows exactly the text that system_error_text gives for the code.
    EXPECT_EQ(seen->text, hm::system_error_text(c.code, 0));
    EXPECT_FALSE(seen->text.empty());
    EXPECT_EQ(seen->caption, hm::ui::application_title());
    // LoadIconW with a null instance returns the shared system icon, so a handle comparison is
    // enough.
    EXPECT_EQ(seen->icon, LoadIconW(nullptr, IDI_EXCLAMATION));
    // The box offers only an OK button.
    EXPECT_EQ(seen->buttons, std::set<int>{IDOK});
}

const error_box_case error_box_cases[] = {
    {"a_win32_code", ERROR_BUSY},
    {"an_hresult", static_cast<DWORD>(E_ACCESSDENIED)},
    // The system has no text for it, so the box shows that of E_FAIL.
    {"a_code_without_text", 0x2000FFFF},
};

INSTANTIATE_TEST_SUITE_P(codes, show_system_error, testing::ValuesIn(error_box_cases),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(show_system_error_failed_box, sends_the_text_to_the_debugger_output_instead_of_throwing) {
    // The debugger output is raised as an exception, and the watcher is a
    // second thread.
    if (hm_test::wine::breaks_older_threads_in_exceptions())
        GTEST_SKIP() << "the emulator crashes debugger output once a second thread has started";
    auto& hooks = hm::ui::hooks::instance();
    // A box whose owner is no window cannot be made.
    hooks.owner_window = [] { return std::pair<HWND, HWND>{reinterpret_cast<HWND>(0xDEAD0), nullptr}; };
    // Collects what the process sends to the debugger output while the listener exists.
    hm_test::debug_output_listener listener;
    box_answer watcher(GetCurrentThreadId(), IDOK);
    EXPECT_NO_THROW(uninstall::show_system_error(ERROR_BUSY));
    // Resetting the hook before the checks below gives later tests the default owner window again,
    // even if a check fails.
    hooks.owner_window = nullptr;
    // No box may have appeared when the owner is not a window.
    EXPECT_FALSE(watcher.finish()) << "a box was shown";
    const auto text = hm::system_error_text(ERROR_BUSY, 0) + L"\n";
    // Exactly one line is expected: the system text with a trailing newline, converted to UTF-8.
    EXPECT_THAT(listener.lines(), testing::ElementsAre(hm::to_utf8(text.data(), text.data() + text.size())));
}

}  // namespace
