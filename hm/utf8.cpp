/*
 * Encodes UTF-16 units as UTF-8 one code point at a time: to_utf8 joins each surrogate pair into
 * one code point, and append_code_point writes it as one to four bytes.
 */
#include "hm/utf8.hpp"

namespace hm {
namespace {

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void append_code_point(std::string& out, char32_t cp) {
    if (cp <= 0x7F) {
        out += static_cast<char>(cp);
    } else if (cp <= 0x7FF) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        // Surrogates never reach this branch, so it writes only the characters of the basic plane,
        // as three bytes.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string to_utf8(const wchar_t* first, const wchar_t* last) {
    std::string out;
    // One byte per unit is exactly enough for all-ASCII text; longer encodings make the string
    // grow.
    out.reserve(static_cast<std::size_t>(last - first));
    while (first != last) {
        // Only the low 16 bits of each unit are read, so each wchar_t counts as one UTF-16 unit.
        const unsigned unit = static_cast<unsigned>(*first++) & 0xFFFF;
        // A low surrogate that was paired is consumed below, so one that is read here has no high
        // surrogate before it.
        if (is_low_surrogate(unit))
            continue;
        if (!is_high_surrogate(unit)) {
            append_code_point(out, unit);
            continue;
        }
        // A high surrogate that ends the input has no partner and is dropped.
        if (first == last)
            break;
        const unsigned next = static_cast<unsigned>(*first) & 0xFFFF;
        // A high surrogate without its partner is dropped alone: the unit
        // after it is a character in its own right and is converted next.
        if (!is_low_surrogate(next))
            continue;
        ++first;
        // For D83D DE00: (0x3D << 10) | 0x200 = 0xF600, plus 0x10000 gives 0x1F600, which is
        // written as F0 9F 98 80.
        append_code_point(out, 0x10000 + (((unit & 0x3FF) << 10) | (next & 0x3FF)));
    }
    return out;
}

}  // namespace hm
