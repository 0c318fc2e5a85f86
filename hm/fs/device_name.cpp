#include "hm/fs/device_name.hpp"

#include <algorithm>
#include <string_view>

namespace hm::fs {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

wchar_t ascii_upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool iequal_ascii(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return ascii_upper(x) == y; });
}

bool is_port_number(wchar_t c) {
    return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3';
}

// The system matches what remains of an element once its stream or device
// suffix (from the first colon), its extension (from the first dot) and the
// blanks before them are gone.
bool is_device_element(std::wstring_view element) {
    element = element.substr(0, element.find(L':'));
    element = element.substr(0, element.find(L'.'));
    const auto last = element.find_last_not_of(L' ');
    element = element.substr(0, last == std::wstring_view::npos ? 0 : last + 1);
    for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL"}) {
        if (iequal_ascii(element, name))
            return true;
    }
    return element.size() == 4 && is_port_number(element[3]) &&
           (iequal_ascii(element.substr(0, 3), L"COM") || iequal_ascii(element.substr(0, 3), L"LPT"));
}

}  // namespace

bool has_device_name(const std::wstring& path) {
    const std::wstring_view text(path);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !is_separator(text[end]))
            ++end;
        if (is_device_element(text.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace hm::fs
