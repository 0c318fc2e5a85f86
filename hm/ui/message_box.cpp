/*
 * Shows a message box whose text and caption may be literal strings or resource ids.
 * message_box_params adds a default icon and right-to-left reading, and keeps loaded strings in
 * its own buffers, so the pointers it returns last as long as it does. In silent mode the text
 * goes to the debugger output instead of a box.
 */
#include "hm/ui/message_box.hpp"

#include "hm/error.hpp"
#include "hm/lang/language.hpp"
#include "hm/res/text_or_id.hpp"
#include "hm/ui/hooks.hpp"

#include <cstdint>

namespace hm::ui {
namespace {

bool is_string_id(const wchar_t* text_or_id) {
    // Resource ids travel as pointers whose value is below 0x10000, e.g. an id of 101 is the
    // pointer 0x65.
    return reinterpret_cast<std::uintptr_t>(text_or_id) < 0x10000;
}

std::wstring load_text(const wchar_t* id) {
    res::text_or_id text(id);
    const wchar_t* loaded = text.c_str();
    return loaded ? loaded : L"";
}

UINT with_default_icon(UINT flags) {
    if (flags & MB_ICONMASK)
        return flags;
    // An icon already chosen is kept. Otherwise, e.g. MB_YESNO gains MB_ICONQUESTION and MB_OK
    // gains MB_ICONEXCLAMATION, while MB_RETRYCANCEL stays without one.
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
        return flags | MB_ICONEXCLAMATION;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return flags | MB_ICONQUESTION;
    default:
        return flags;
    }
}

bool reads_right_to_left(HWND owner) {
    if (owner)
        return (GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
    return lang::is_rtl(lang::choose_language(0));
}

}  // namespace

message_box_params::message_box_params(const wchar_t* text, const wchar_t* caption, UINT flags_)
    : guard((flags_ & MB_TYPEMASK) != MB_OK), text_arg(text), caption_arg(caption), flags(with_default_icon(flags_)) {
    if (reads_right_to_left(guard.owner))
        flags |= MB_RTLREADING;
}

const wchar_t* message_box_params::text() {
    if (!text_arg)
        return L"";
    if (!is_string_id(text_arg))
        return text_arg;
    text_buf = load_text(text_arg);
    return text_buf.c_str();
}

const wchar_t* message_box_params::caption() {
    // Null or empty literal text falls back to the application title; an id that loads to empty
    // text does not.
    if (!caption_arg || (!is_string_id(caption_arg) && !*caption_arg)) {
        caption_buf = application_title();
        return caption_buf.c_str();
    }
    if (!is_string_id(caption_arg))
        return caption_arg;
    caption_buf = load_text(caption_arg);
    return caption_buf.c_str();
}

int message_box(const wchar_t* text, const wchar_t* caption, UINT flags) {
    message_box_params params(text, caption, flags);
    // The silent path answers IDOK whatever buttons the box would have offered.
    if (params.guard.silent) {
        OutputDebugStringW((params.text() + std::wstring(L"\n")).c_str());
        return IDOK;
    }
    const wchar_t* const caption_text = params.caption();
    const wchar_t* const text_shown = params.text();
    // Cleared first, so that a failure which sets no error is reported as E_FAIL rather than as a
    // stale code.
    SetLastError(ERROR_SUCCESS);
    const int answer = MessageBoxW(params.guard.owner, text_shown, caption_text, params.flags);
    // Windows answers 0 for a box it cannot make, Wine -1 (also without a display).
    if (answer <= 0) {
        const DWORD error = GetLastError();
        throw_system_error(error ? static_cast<int>(error) : E_FAIL);
    }
    return answer;
}

}  // namespace hm::ui
