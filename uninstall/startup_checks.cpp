#include "uninstall/uninstaller.hpp"

#include "hm/app/names.hpp"
#include "hm/lang/language.hpp"
#include "hm/lang/settings.hpp"
#include "hm/reg/key.hpp"
#include "hm/reg/read.hpp"
#include "hm/res/dialog_template_patch.hpp"
#include "hm/sec/is_administrator.hpp"
#include "hm/ui/message_box.hpp"
#include "resources/resource_ids.hpp"
#include "uninstall/install_log_path.hpp"
#include "uninstall/string_id.hpp"
#include "uninstall/texts.hpp"
#include "uninstall/uninstall_key.hpp"

#include <windows.h>

#include <exception>

namespace uninstall {
namespace {

// French, English, German, Spanish, Portuguese, Dutch, Turkish, Romanian,
// Chinese, Italian, Greek, Polish, Hebrew, Vietnamese and Hungarian.
constexpr hm::lang::language_mask supported_languages = 0xBCEBF;

// The installer may record the language the user chose for the product,
// which then wins over the user's default. Anything that goes wrong on the
// way keeps the default: the choice is a nicety, never a reason to stop.
void apply_recorded_language() {
    try {
        const hm::reg::key key = hm::reg::open_local_machine(product_uninstall_key());
        int recorded = -1;
        // The value comes from outside; only an index of the language table
        // may reach the language settings, anything else counts as absent.
        if (key && hm::reg::try_read_dword(key, recorded, L"HmLanguage") && recorded >= 0 &&
            recorded < hm::lang::language_count)
            hm::lang::set_language(recorded);
    } catch (const std::exception&) {
    }
}

// Both templates, main dialog first, so that every dialog built from them
// later is mirrored. A template that is missing is skipped.
void mirror_dialog_templates() {
    for (const WORD id : {IDD_MAIN_DIALOG, IDD_ABOUT_BOX}) {
        hm::res::dialog_template_patch patch;
        patch.open(id);
        if (patch.found())
            patch.set_rtl_layout();
        patch.close();
    }
}

// Another program of the product counts in the instance semaphore besides
// this one. The user closes it and retries, or gives up; a box that cannot
// be shown gives up, since nothing else would ever end the loop. A quiet run
// has no user to close it and must not hang a deployment: it gives up at once.
bool wait_until_product_closed(bool quiet) {
    while (hm::app::instance_semaphore().current_count() > 1) {
        if (quiet)
            return false;
        int answer = 0;
        try {
            answer = hm::ui::message_box(
                format_text(product_display_name(true), localized_string(text::close_product)).c_str(),
                window_caption(true).c_str(), MB_RETRYCANCEL | MB_ICONEXCLAMATION);
        } catch (const std::exception&) {
        }
        if (answer != IDRETRY)
            return false;
    }
    return true;
}

// "de-DE": what a reader of the log recognises, whatever the UI shows.
std::wstring language_name(std::uint32_t lcid) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(lcid, name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
        return name;
    return L"LCID " + std::to_wstring(lcid);
}

}  // namespace

startup_result uninstaller::startup_checks(const options& asked) {
    // Another copy of the uninstaller, or the product, works under the same
    // application id. No language has been chosen yet: the box's fallback
    // text comes in the initial one.
    if (!mutex.try_lock()) {
        report.check(L"application mutex", L"held by another copy of the uninstaller or by the product");
        show_system_error(ERROR_BUSY);
        return startup_result::busy;
    }
    report.check(L"application mutex", L"taken");

    hm::lang::set_language(hm::lang::choose_language(supported_languages));
    apply_recorded_language();
    if (!is_translated(hm::lang::settings::instance().index))
        hm::lang::set_language(hm::lang::english);
    if (hm::lang::settings::instance().rtl)
        mirror_dialog_templates();
    report.check(L"UI language", language_name(hm::lang::settings::instance().lcid));

    if (!hm::sec::is_administrator()) {
        const std::wstring why = localized_string(text::needs_administrator);
        report.check(L"administrator rights", L"missing: " + why);
        hm::ui::message_box(why.c_str(), window_caption(true).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return startup_result::not_administrator;
    }
    report.check(L"administrator rights", L"present");

    if (!wait_until_product_closed(asked.quiet)) {
        report.check(L"product", asked.quiet ? L"running; a quiet run does not wait for it"
                                             : L"running; the user gave up waiting");
        return startup_result::product_running;
    }
    report.check(L"product", L"not running");

    // A log that cannot be located (its registry entry unreadable) is a log
    // not found: the uninstall goes on without it, as it does when no log
    // exists at all.
    try {
        log_path = install_log_path().wstring();
    } catch (const std::exception&) {
        log_path.clear();
    }
    if (log_path.empty())
        report.check(L"install log", L"not found");
    // A log that is there but cannot be read (held open by another program,
    // access denied, a read error) is no missing log: going on would let
    // the product unregister and the uninstaller delete itself while the
    // files and the Uninstall key stay, with nothing left to remove them.
    // Nothing has changed yet, so the user can try again.
    if (!log_path.empty()) {
        if (const DWORD error = log.read(log_path.c_str())) {
            report.check(L"install log", log_path + L": unreadable", error);
            show_system_error(error);
            return startup_result::log_unreadable;
        }
        report.check(L"install log", log_path + L": read");
    }
    return startup_result::passed;
}

}  // namespace uninstall
