// The real uninstaller, started on an installed demo product and driven
// through its windows as a user would. Pictures of the main dialog in each
// translated language and of the About box are kept in "screenshots" in the
// tests' working folder.

#include "hm/error.hpp"
#include "support/demo_product.hpp"
#include "support/dialog_driver.hpp"
#include "support/record.hpp"
#include "support/registry_fixture.hpp"
#include "support/running_uninstaller.hpp"
#include "support/screen_picture.hpp"
#include "support/sync_holder.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <windows.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

namespace {

namespace fs = boost::filesystem;

// Computed once, before the tests run, from the working folder at that moment; every saved picture
// goes under it.
const fs::path screenshots = fs::current_path() / "screenshots";

// English, whatever the user's language, unless a case asks for another.
constexpr DWORD english = 1;

class end_to_end : public ::testing::Test {
protected:
    // Every test calls this once before starting an uninstaller, because `product` stays empty
    // until then; std::nullopt records no language, so the user's language decides.
    void install(std::optional<DWORD> language = english) {
        product.emplace(dir.path(), hm_test::uninstaller_program(), hm_test::demo_options{language});
    }

    // Everything the installer left is where it was, and the product was not asked to unregister.
    void expect_untouched() const {
        // The three lists are walked through pointers, so a single loop checks every file, private
        // file and folder.
        for (const auto* list : {&product->files, &product->private_files, &product->folders})
            for (const fs::path& path : *list)
                EXPECT_TRUE(fs::exists(path)) << path;
        EXPECT_TRUE(fs::exists(product->log_file));
        EXPECT_TRUE(fs::exists(product->uninstaller));
        EXPECT_TRUE(fs::exists(product->user_file));
        EXPECT_TRUE(hm_test::registry_key_exists(hm_test::demo_product::uninstall_key_name));
        // An empty record means the product program was never started, so it was never asked to
        // unregister.
        EXPECT_TRUE(hm_test::read_record(product->product_record).empty()) << "the product was started";
    }

    const hm_test::temp_dir dir;
    // Empty until install(); expect_untouched dereferences it without checking.
    std::optional<hm_test::demo_product> product;
};

// Whether the check box is ticked, and the option that the product must receive after its quoted
// path; the tick picks the option.
struct removal_case {
    const char* name;
    bool keep_private;
    const char* product_option;
};

class confirmed_uninstall : public end_to_end, public ::testing::WithParamInterface<removal_case> {};

TEST_P(confirmed_uninstall, removes_what_the_log_names_then_itself) {
    const removal_case& c = GetParam();
    install();

    const hm_test::click_through_result result = hm_test::click_through(*product, c.keep_private);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.caption, L"Uninstaller \u2013 Brelvane 7.07");
    EXPECT_EQ(result.question, L"Do you confirm Brelvane Uninstallation?");
    const hm_test::record seen = hm_test::read_record(product->product_record);
    ASSERT_FALSE(seen.empty()) << "the product was not asked to unregister";
    // The record is narrow text, so the path is converted to UTF-8 before it is compared; for the
    // ticked case this is the quoted path followed by " /UnregFileType /Background".
    EXPECT_EQ(seen.at("command_line"), "\"" + hm_test::utf8(product->product_exe.wstring()) + "\"" + c.product_option);
    for (const fs::path& file : product->files)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : product->private_files)
        EXPECT_EQ(fs::exists(file), c.keep_private) << file;
    EXPECT_EQ(fs::exists(product->private_dir), c.keep_private);
    for (const fs::path& folder : product->folders)
        EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_FALSE(fs::exists(product->log_file));
    EXPECT_FALSE(hm_test::registry_key_exists(hm_test::demo_product::uninstall_key_name));
    EXPECT_TRUE(fs::exists(product->user_file)) << "a file the log does not name was removed";
    EXPECT_TRUE(fs::exists(product->user_dir));
    // On failure, the message tells which parts of the self-removal remain.
    EXPECT_TRUE(result.self_removed) << "left behind: uninstaller " << fs::exists(product->uninstaller)
                                     << ", its folder " << fs::exists(product->uninstall_dir) << ", "
                                     << hm_test::self_removal_leftovers(*product).size() << " hm-* entries";
}

// The last argument names each instance after its case, so the runs appear as
// box/confirmed_uninstall.removes_what_the_log_names_then_itself/unticked and /ticked.
INSTANTIATE_TEST_SUITE_P(box, confirmed_uninstall,
                         ::testing::Values(removal_case{"unticked", false, " /unregister /Background"},
                                           removal_case{"ticked", true, " /UnregFileType /Background"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The columns of a picture that hold a pixel unlike `background`: where
// something is drawn on a plain ground.
struct ink_span {
    // -1 in both fields means that no column differs from the background.
    int first = -1;  // -1: none
    int last = -1;
};

// Walks the columns from left to right and leaves each one at its first differing pixel, so
// `first` is the leftmost inked column and `last` the rightmost; ink in columns 3 through 40 gives
// {3, 40}.
ink_span ink(const hm_test::screen_picture& picture, std::uint32_t background) {
    ink_span span;
    for (int x = 0; x < picture.width; ++x)
        for (int y = 0; y < picture.height; ++y)
            if (picture.at(x, y) != background) {
                if (span.first < 0)
                    span.first = x;
                span.last = x;
                break;
            }
    return span;
}

// While the run holds the dialog's thread (here: the product takes its time
// to unregister), nothing the user does reaches the dialog, so it must show
// at once that it is busy: the wait text drawn whole, the buttons and the
// check box disabled.
TEST_F(end_to_end, while_it_runs_the_dialog_shows_the_wait_text_and_takes_no_input) {
    install();
    // The environment gives the product both event names: the product sets the first once it has
    // started, then holds until the second is set, which keeps the uninstaller inside its run.
    const hm_test::named_event product_started(L"product-started"), product_release(L"product-release");
    hm_test::running_uninstaller uninstaller(
        *product, hm_test::rights::same,
        {{L"HM_STANDIN_STARTED", product_started.name}, {L"HM_STANDIN_HOLD", product_release.name}});
    const HWND dialog = uninstaller.main_dialog();
    hm_test::move_to_top_of_screen(dialog);
    const std::wstring wait_text = hm_test::control_text(dialog, IDC_WAIT_TEXT);
    const RECT wait_rect = hm_test::control_rect(dialog, IDC_WAIT_TEXT);
    // Taken before the run starts, while the wait text is still hidden.
    const hm_test::screen_picture before = hm_test::picture_of(dialog, wait_rect);
    // The top-left pixel is taken as the ground; the assertion then requires the whole place to
    // match it, so any later ink can only be the drawn text.
    const std::uint32_t background = before.at(0, 0);
    ASSERT_EQ(ink(before, background).first, -1) << "the hidden wait text's place is not plain";

    hm_test::press_button(dialog, IDOK);
    const HWND question = uninstaller.message_box(IDYES);
    hm_test::press_button(question, IDYES);
    // Blocks until the product has started, so the dialog is inspected while the run holds it.
    uninstaller.process().wait_for(product_started.handle.get());

    EXPECT_TRUE(hm_test::control_visible(dialog, IDC_WAIT_TEXT));
    EXPECT_FALSE(hm_test::control_enabled(dialog, IDOK));
    EXPECT_FALSE(hm_test::control_enabled(dialog, IDCANCEL));
    EXPECT_FALSE(hm_test::control_enabled(dialog, IDC_KEEP_PRIVATE));
    // Taken before the release, while the run still holds the dialog's thread.
    const hm_test::screen_picture during = hm_test::picture_of(dialog, wait_rect);
    hm_test::save_window_picture(dialog, screenshots / "main-dialog-running.png");
    // Lets the product end, so the run can finish and the uninstaller can exit.
    SetEvent(product_release.handle.get());
    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    EXPECT_TRUE(hm_test::wait_for_self_removal(*product));

    // The text starts at the control's left edge and ends where its width in
    // the dialog's font says, give or take what another font of the same
    // name would change.
    const ink_span drawn = ink(during, background);
    // The pixel width of the wait text in the dialog's font, which the bounds below are measured
    // against.
    const int width = hm_test::text_width(wait_text, L"MS Shell Dlg", 8);
    EXPECT_EQ(wait_text, L"Uninstalling. Please wait...");
    EXPECT_GE(drawn.first, 0) << "no wait text was drawn";
    EXPECT_LE(drawn.first, 2);
    // With a width of 150, the last inked column must lie between 120 (150 * 4 / 5) and 152; ink
    // ending earlier means the text was clipped.
    EXPECT_GE(drawn.last, width * 4 / 5) << "the wait text was cut short; it takes " << width << " pixels";
    EXPECT_LE(drawn.last, width + 2);
}

// Nothing of the self-removal stays in the user's or the system's temporary
// folder, uninstall after uninstall.
TEST_F(end_to_end, leaves_nothing_of_the_self_removal_behind_run_after_run) {
    // Twenty full uninstalls, each with a fresh folder.
    constexpr int runs = 20;
    int clean = 0;
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // A new root on each run, so no leftover from an earlier run is in the way.
        const hm_test::temp_dir root;
        {
            // Destroyed at the end of the inner block, before `root`.
            const hm_test::demo_product installed(root.path(), hm_test::uninstaller_program(),
                                                  hm_test::demo_options{english});
            const hm_test::click_through_result result = hm_test::click_through(installed, false);
            EXPECT_EQ(result.exit_code, 0);
            // A run counts as clean only when click_through reports self-removal; each leftover
            // also fails the test by itself.
            if (result.self_removed)
                ++clean;
            for (const fs::path& left : hm_test::self_removal_leftovers(installed))
                ADD_FAILURE() << "left behind: " << left;
        }
    }
    // Printed, and recorded as a property in the XML report, so the rate is visible even when
    // every run passes.
    std::cout << clean << " of " << runs << " uninstalls left nothing of the self-removal behind\n";
    RecordProperty("clean_runs", clean);
}

TEST_F(end_to_end, cancel_touches_nothing) {
    install();
    hm_test::running_uninstaller uninstaller(*product);

    const HWND dialog = uninstaller.main_dialog();
    // Before any action, the wait text is hidden.
    EXPECT_FALSE(hm_test::control_visible(dialog, IDC_WAIT_TEXT));
    hm_test::press_button(dialog, IDCANCEL);

    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    expect_untouched();
}

TEST_F(end_to_end, no_then_cancel_touches_nothing) {
    install();
    hm_test::running_uninstaller uninstaller(*product);
    const HWND dialog = uninstaller.main_dialog();
    hm_test::press_button(dialog, IDOK);

    const HWND question = uninstaller.message_box(IDNO);
    hm_test::press_button(question, IDNO);
    // The question box must be gone before the checks, so they see the dialog as the No answer
    // leaves it.
    hm_test::wait_until_closed(question);
    // After No, the dialog takes input again, unlike the running state that the wait-text test
    // checks.
    EXPECT_TRUE(hm_test::control_enabled(dialog, IDOK));
    EXPECT_TRUE(hm_test::control_enabled(dialog, IDC_KEEP_PRIVATE));
    hm_test::press_button(dialog, IDCANCEL);

    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    expect_untouched();
}

TEST_F(end_to_end, a_second_uninstaller_finds_the_first_busy) {
    install();
    hm_test::running_uninstaller first(*product);
    const HWND dialog = first.main_dialog();

    // Started while the first one's dialog is still open.
    hm_test::running_uninstaller second(*product);
    const HWND busy = second.message_box(IDOK);
    // Only checks that some text is there, not its wording.
    EXPECT_FALSE(hm_test::message_box_text(busy).empty());
    hm_test::press_button(busy, IDOK);
    EXPECT_EQ(second.wait_for_exit(), 0);

    // The second instance must leave the first one's dialog open and usable.
    EXPECT_TRUE(IsWindow(dialog)) << "the first uninstaller's dialog went away";
    hm_test::press_button(dialog, IDCANCEL);
    EXPECT_EQ(first.wait_for_exit(), 0);
    expect_untouched();
}

TEST_F(end_to_end, a_running_product_is_waited_for_until_it_has_gone) {
    install();
    // Until finish(), this process holds what the uninstaller takes as a running Brelvane 7.
    hm_test::sync_holder running_product(L"instance", L"Brelvane7", hm_test::sync_holder::ending::release);
    hm_test::running_uninstaller uninstaller(*product);

    const HWND box = uninstaller.message_box(IDRETRY);
    EXPECT_EQ(hm_test::message_box_text(box), L"You should close 'Brelvane' before continuing Uninstallation.");
    EXPECT_EQ(hm_test::text_of(box), L"Uninstaller \u2013 Brelvane 7.07");
    // The box also offers Cancel, which the next test uses.
    EXPECT_NE(GetDlgItem(box, IDCANCEL), nullptr);
    // Retry while the product still runs asks again.
    hm_test::press_button(box, IDRETRY);
    // Waits for the first box to close, so that the next lookup finds the new box rather than the
    // old one.
    hm_test::wait_until_closed(box);
    const HWND again = uninstaller.message_box(IDRETRY);

    // The product is finished before Retry is pressed, so this retry finds it gone and the main
    // dialog follows.
    running_product.finish();
    hm_test::press_button(again, IDRETRY);
    const HWND dialog = uninstaller.main_dialog();
    hm_test::press_button(dialog, IDCANCEL);
    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    expect_untouched();
}

TEST_F(end_to_end, cancel_while_the_product_runs_ends_without_the_dialog) {
    install();
    hm_test::sync_holder running_product(L"instance", L"Brelvane7", hm_test::sync_holder::ending::release);
    hm_test::running_uninstaller uninstaller(*product);

    // Cancel on the Retry box ends the uninstaller without ever showing the main dialog.
    hm_test::press_button(uninstaller.message_box(IDRETRY), IDCANCEL);

    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    // Finished only after the uninstaller has exited, so the product counted as running for the
    // whole test.
    running_product.finish();
    expect_untouched();
}

TEST_F(end_to_end, without_administrator_rights_nothing_is_touched) {
    install();
    // Started without administrator rights, so the rights box comes first.
    hm_test::running_uninstaller uninstaller(*product, hm_test::rights::without_administrators);

    const HWND box = uninstaller.message_box(IDOK);
    EXPECT_EQ(hm_test::message_box_text(box),
              L"You should have Administrator Rights in order to proceed to Uninstallation.");
    EXPECT_EQ(hm_test::text_of(box), L"Uninstaller \u2013 Brelvane 7.07");
    hm_test::press_button(box, IDOK);

    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    expect_untouched();
}

// A log that another program holds without sharing cannot be read. Going on
// would unregister the product and remove the uninstaller while everything
// the log names stays; the uninstaller says why and ends, and once the log
// is free the next run uninstalls.
TEST_F(end_to_end, a_log_held_by_another_program_stops_it_until_released) {
    install();
    // Holds the log open until finish(), which makes reading it fail with a sharing violation.
    hm_test::sync_holder holder(L"file", product->log_file.wstring(), hm_test::sync_holder::ending::release);
    {
        hm_test::running_uninstaller uninstaller(*product);
        const HWND box = uninstaller.message_box(IDOK);
        // The box shows the system's own text for the error.
        EXPECT_EQ(hm_test::message_box_text(box), hm::system_error_text(ERROR_SHARING_VIOLATION, 0));
        hm_test::press_button(box, IDOK);
        // A main dialog would keep it running past the timeout.
        EXPECT_EQ(uninstaller.wait_for_exit(), 0);
    }
    // Checked while the log is still held; the files the log names are all still there.
    expect_untouched();
    holder.finish();

    // The same product is uninstalled with the box unticked, now that the log can be read.
    const hm_test::click_through_result result = hm_test::click_through(*product, false);

    EXPECT_EQ(result.exit_code, 0);
    for (const auto* list : {&product->files, &product->private_files, &product->folders})
        for (const fs::path& path : *list)
            EXPECT_FALSE(fs::exists(path)) << path;
    EXPECT_FALSE(fs::exists(product->log_file));
    EXPECT_FALSE(hm_test::registry_key_exists(hm_test::demo_product::uninstall_key_name));
    EXPECT_TRUE(result.self_removed);
}

TEST_F(end_to_end, the_about_box_names_the_uninstaller) {
    install();
    hm_test::running_uninstaller uninstaller(*product);
    const HWND dialog = uninstaller.main_dialog();

    // PostMessageW returns at once; a sent message would not return while the About box that the
    // command opens stays open, and this thread must press its OK.
    ASSERT_TRUE(PostMessageW(dialog, WM_SYSCOMMAND, IDM_ABOUT_BOX, 0));
    const HWND about = uninstaller.about_box();
    EXPECT_EQ(hm_test::text_of(about), L"About 'Uninstaller'");
    EXPECT_FALSE(hm_test::control_text(about, IDC_ABOUT_NAME).empty());
    hm_test::move_to_top_of_screen(about);
    hm_test::save_window_picture(about, screenshots / "about-box.png");
    hm_test::press_button(about, IDOK);
    // The About box must close without taking the main dialog with it.
    hm_test::wait_until_closed(about);

    EXPECT_TRUE(IsWindow(dialog));
    hm_test::press_button(dialog, IDCANCEL);
    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
}

// Every language with a translated table, chosen through "HmLanguage".
struct language_case {
    // The index that install() records, which selects the language through "HmLanguage".
    DWORD index;
    const char* name;
    const wchar_t* uninstaller;  // the caption's first part
    const wchar_t* ok_button;
    const wchar_t* cancel_button;
};

class translated_language : public end_to_end, public ::testing::WithParamInterface<language_case> {};

TEST_P(translated_language, gives_the_dialog_its_texts) {
    const language_case& c = GetParam();
    install(c.index);
    hm_test::running_uninstaller uninstaller(*product);

    const HWND dialog = uninstaller.main_dialog();
    // For German, this gives "Deinstallierer – Brelvane 7.07".
    EXPECT_EQ(hm_test::text_of(dialog), std::wstring(c.uninstaller) + L" \u2013 Brelvane 7.07");
    EXPECT_EQ(hm_test::control_text(dialog, IDOK), c.ok_button);
    EXPECT_EQ(hm_test::control_text(dialog, IDCANCEL), c.cancel_button);
    hm_test::move_to_top_of_screen(dialog);
    // Saved under a name such as "main-dialog-german.png".
    hm_test::save_window_picture(dialog, screenshots / ("main-dialog-" + std::string(c.name) + ".png"));

    hm_test::press_button(dialog, IDCANCEL);
    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    hm_language, translated_language,
    ::testing::Values(language_case{0, "french", L"D\u00e9sinstalleur", L"D\u00e9sinstaller", L"Annuler"},
                      language_case{1, "english", L"Uninstaller", L"Uninstall", L"Cancel"},
                      language_case{2, "german", L"Deinstallierer", L"Deinstallieren", L"Abbrechen"},
                      language_case{3, "spanish", L"Desinstalar", L"Desinstalar", L"Cancelar"},
                      language_case{4, "portuguese", L"Desinstalar", L"Desinstalar", L"Cancelar"},
                      language_case{7, "turkish", L"Kald\u0131r", L"Kald\u0131r", L"\u0130ptal"},
                      language_case{9, "romanian", L"Dezinstaleaza", L"Dezinstaleaza", L"Anuleaza"},
                      language_case{11, "italian", L"Disinstallazione", L"Disinstalla", L"Annulla"}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's language against the one the product recorded. Wine takes the
// user's language from LC_ALL when the test program starts, so each case
// runs in the run of this program whose LC_ALL gives its user language
// (end_to_end_test.cmake) and is skipped in the others. Hebrew has no
// translated table: it falls back to English, and the dialog must not be
// mirrored for a language it does not speak.
struct locale_case {
    const char* name;
    LANGID user;
    // std::nullopt records no language, leaving the choice to the user's language.
    std::optional<DWORD> recorded;
    const wchar_t* uninstaller;
};

class user_language : public end_to_end, public ::testing::WithParamInterface<locale_case> {};

TEST_P(user_language, decides_unless_the_product_recorded_one) {
    const locale_case& c = GetParam();
    // Only primary languages are compared: German in Germany (0x0407) and German in Austria
    // (0x0C07) share primary 0x07, so either user runs the German cases.
    if (PRIMARYLANGID(GetUserDefaultLangID()) != PRIMARYLANGID(c.user))
        GTEST_SKIP() << "runs where LC_ALL gives the user language " << std::hex << c.user;
    install(c.recorded);
    hm_test::running_uninstaller uninstaller(*product);

    const HWND dialog = uninstaller.main_dialog();
    EXPECT_EQ(hm_test::text_of(dialog), std::wstring(c.uninstaller) + L" \u2013 Brelvane 7.07");
    // WS_EX_LAYOUTRTL must be clear even for a Hebrew user, because the dialog falls back to
    // English.
    EXPECT_EQ(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0) << "the dialog is mirrored";

    hm_test::press_button(dialog, IDCANCEL);
    EXPECT_EQ(uninstaller.wait_for_exit(), 0);
}

// Each is the primary language with sublanguage 1 (0x0407: primary 0x07, German); only the primary
// part is compared.
constexpr LANGID english_user = 0x0409, german_user = 0x0407, french_user = 0x040C, italian_user = 0x0410,
                 danish_user = 0x0406, hebrew_user = 0x040D;

// A recorded German (2) overrides a French user; 20 and 0xFFFFFFFF (the "negative" index) do not
// pick a language, and the user's German decides.
INSTANTIATE_TEST_SUITE_P(
    lc_all, user_language,
    ::testing::Values(locale_case{"german", german_user, std::nullopt, L"Deinstallierer"},
                      locale_case{"german_with_an_index_past_the_table", german_user, 20, L"Deinstallierer"},
                      locale_case{"german_with_a_negative_index", german_user, 0xFFFFFFFF, L"Deinstallierer"},
                      locale_case{"french", french_user, std::nullopt, L"D\u00e9sinstalleur"},
                      locale_case{"french_with_german_recorded", french_user, 2, L"Deinstallierer"},
                      locale_case{"italian", italian_user, std::nullopt, L"Disinstallazione"},
                      locale_case{"danish_not_supported", danish_user, std::nullopt, L"Uninstaller"},
                      locale_case{"hebrew_not_translated", hebrew_user, std::nullopt, L"Uninstaller"},
                      locale_case{"english_with_hebrew_recorded", english_user, 16, L"Uninstaller"},
                      locale_case{"english_with_dutch_recorded", english_user, 5, L"Uninstaller"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
