#include "uninstall/install_log_line.hpp"

#include "uninstall/install_log.hpp"

#include <climits>
#include <cstdint>

namespace uninstall {
namespace {

// Reads fields off the text as the standard stream extractions do, with the
// classic numeric conventions (no grouping) that the stream's locale keeps:
// its numeric category is never taken from the user's locale.
class field_reader {
public:
    field_reader(std::wstring_view text, const white_space_class& white_space)
        : text_(text), white_space_(white_space) {}

    bool at_end() const { return at_ == text_.size(); }
    std::wstring_view rest() const { return text_.substr(at_); }

    // As operator>> into an int with the stream's base set to `base`.
    bool extract_int(int base, int& value);

    // As operator>> into a wchar_t.
    bool extract_char(wchar_t& c) {
        skip_white_space();
        if (at_end())
            return false;
        c = text_[at_++];
        return true;
    }

    // As operator>> into a std::wstring: one word; empty when there is none.
    std::wstring_view extract_word() {
        skip_white_space();
        const std::size_t start = at_;
        while (!at_end() && !is_white_space(text_[at_]))
            ++at_;
        return text_.substr(start, at_ - start);
    }

    void skip_white_space() {
        while (!at_end() && is_white_space(text_[at_]))
            ++at_;
    }

private:
    bool is_white_space(wchar_t c) const { return white_space_(c); }

    std::wstring_view text_;
    std::size_t at_ = 0;
    const white_space_class& white_space_;
};

int digit_value(wchar_t c, int base) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (base != 16)
        return -1;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool field_reader::extract_int(int base, int& value) {
    skip_white_space();
    bool negative = false;
    if (!at_end() && (text_[at_] == L'-' || text_[at_] == L'+')) {
        negative = text_[at_] == L'-';
        ++at_;
    }
    // Leading zeros, and in base 16 one "0x" or "0X" prefix, which must be
    // followed by a digit. A zero on its own is a number.
    bool zero = false;
    bool digits = false;
    while (!at_end()) {
        const wchar_t c = text_[at_];
        if (c == L'0' && (!zero || base == 10)) {
            zero = true;
            digits = true;
        } else if (zero && base == 16 && (c == L'x' || c == L'X')) {
            zero = false;
            digits = false;
        } else {
            break;
        }
        ++at_;
        if (!zero)
            break;
    }
    // The stream reads all digits even past an overflow, which fails it.
    const std::uint64_t limit = negative ? std::uint64_t{INT_MAX} + 1 : std::uint64_t{INT_MAX};
    std::uint64_t magnitude = 0;
    bool overflow = false;
    for (int digit = 0; !at_end() && (digit = digit_value(text_[at_], base)) >= 0; ++at_) {
        digits = true;
        if (!overflow)
            magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        overflow = overflow || magnitude > limit;
    }
    if ((!digits && !zero) || overflow)
        return false;
    value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
    return true;
}

}  // namespace

white_space_class::white_space_class(const std::ctype<wchar_t>& ctype) : ctype_(ctype) {
    for (std::size_t c = 0; c < kept_.size(); ++c)
        kept_[c] = ctype_.is(std::ctype_base::space, static_cast<wchar_t>(c));
}

std::wstring_view white_space_class::trim_left(std::wstring_view text) const {
    std::size_t start = 0;
    while (start < text.size() && (*this)(text[start]))
        ++start;
    return text.substr(start);
}

std::wstring_view white_space_class::trim_right(std::wstring_view text) const {
    std::size_t end = text.size();
    while (end > 0 && (*this)(text[end - 1]))
        --end;
    return text.substr(0, end);
}

bool parse_entry_line(std::wstring_view text, const white_space_class& white_space, entry_line& line) {
    field_reader in(text, white_space);
    int number = 0;
    wchar_t separator = 0;
    int code = 0;
    wchar_t flag = 0;
    if (!in.extract_int(10, number) || number < 0)
        return false;
    if (!in.extract_char(separator) || separator != L':')
        return false;
    if (!in.extract_int(16, code))
        return false;
    line.kind = code >> 8;
    if (line.kind < 0 || line.kind > install_log::max_kind)
        return false;
    line.category = (code & 0xFF) == 0xFF ? -1 : code & 0xFF;
    if (!in.extract_char(separator) || separator != L':')
        return false;
    if (!in.extract_char(flag) || (flag != L'0' && flag != L'1'))
        return false;
    if (in.extract_word() != L"--")
        return false;
    in.skip_white_space();
    line.path = in.rest();
    return true;
}

}  // namespace uninstall
