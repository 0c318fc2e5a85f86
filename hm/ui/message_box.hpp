// The library's message box: its owner and silent mode come from the UI
// hooks, text and caption may be string ids, a box without an icon gets a
// default one, and an owner laid out right to left gets right-to-left reading.
#pragma once

#include "hm/ui/owner_guard.hpp"

#include <windows.h>

#include <string>

namespace hm::ui {

// The prepared arguments of one box. Text and caption are each null, a
// NUL-terminated text, or a string id from 1 to 0xFFFF in the pointer value.
class message_box_params {
public:
    message_box_params(const wchar_t* text, const wchar_t* caption, UINT flags);
    message_box_params(const message_box_params&) = delete;
    message_box_params& operator=(const message_box_params&) = delete;

    // "" for null; an id's text, empty when the string is missing. Valid
    // while this object lives.
    const wchar_t* text();
    // The application title for null or ""; an id's text, empty when the
    // string is missing. Valid while this object lives.
    const wchar_t* caption();

    owner_guard guard;
    const wchar_t* text_arg;
    const wchar_t* caption_arg;
    // The caller's flags with the default icon and MB_RTLREADING added.
    UINT flags;
    std::wstring text_buf;
    std::wstring caption_buf;
};

// Shows a box and answers the button pressed; a silent box without a choice
// writes its text and a line feed to the debugger output and answers IDOK.
// A box that cannot be shown throws std::system_error (hm/error.hpp) with
// the system's error code, or E_FAIL when the system gives none: a failure
// is never taken for a button.
int message_box(const wchar_t* text, const wchar_t* caption, UINT flags);

}  // namespace hm::ui
