#include "uninstall/self_removal_arguments.hpp"

#include <cstdint>
#include <limits>

namespace uninstall {
namespace {

std::wstring value_text(HANDLE handle) {
    return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle));
}

// One value from `text` on, up to the first unit that is not a digit. The
// form is the one that value_text writes and no other, so that no two texts
// name the same handles.
std::optional<HANDLE> parse_value(const wchar_t*& text) {
    constexpr std::uintptr_t largest = std::numeric_limits<std::uintptr_t>::max();
    if (*text < L'1' || *text > L'9')
        return std::nullopt;
    std::uintptr_t value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        const auto digit = static_cast<std::uintptr_t>(*text - L'0');
        if (value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return reinterpret_cast<HANDLE>(value);
}

}  // namespace

std::wstring format_self_removal_arguments(const self_removal_handles& handles) {
    return value_text(handles.mapping) + L" " + value_text(handles.event);
}

std::optional<self_removal_handles> parse_self_removal_arguments(const wchar_t* text) {
    if (!text)
        return std::nullopt;
    const std::optional<HANDLE> mapping = parse_value(text);
    if (!mapping || *text++ != L' ')
        return std::nullopt;
    const std::optional<HANDLE> event = parse_value(text);
    if (!event || *text != L'\0')
        return std::nullopt;
    return self_removal_handles{*mapping, *event};
}

}  // namespace uninstall
