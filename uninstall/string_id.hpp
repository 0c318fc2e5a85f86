// The ids of the uninstaller's user texts, as numbered in the French block of
// its string table; uninstall::localized_string finds the other languages.
#pragma once

namespace uninstall {

// An id from 1000 to 1109; each UI language stores the same text at this id
// plus its block offset.
using string_id = int;

namespace text {

inline constexpr string_id uninstaller_name = 1000;    // every caption starts with it
inline constexpr string_id ok_button = 1001;
inline constexpr string_id cancel_button = 1002;
inline constexpr string_id about_caption = 1003;       // "%1%": uninstaller_name
inline constexpr string_id uninstall_button = 1004;
inline constexpr string_id needs_administrator = 1100;
inline constexpr string_id close_product = 1101;       // "%1%": product name without version
inline constexpr string_id uninstalling_status = 1102; // "%1%": product name with version
inline constexpr string_id keep_private_settings = 1103;
inline constexpr string_id please_wait = 1104;
inline constexpr string_id confirm_uninstall = 1105;   // "%1%": product name without version
inline constexpr string_id unknown_error = 1109;

}  // namespace text

}  // namespace uninstall
