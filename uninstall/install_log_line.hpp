// The grammar of an install log's entry line, "n : code : flag -- path",
// parsed in place.
#pragma once

#include <array>
#include <cstdint>
#include <locale>
#include <string_view>

namespace uninstall {

// White space as a ctype facet classifies it, the class that stream
// extractions skip and trimming takes. The answers for the first 256 code
// units are asked once and kept: each question is a call into the C run-time.
class white_space_class {
public:
    explicit white_space_class(const std::ctype<wchar_t>& ctype);

    bool operator()(wchar_t c) const {
        return static_cast<std::size_t>(c) < kept_.size() ? kept_[c] : ctype_.is(std::ctype_base::space, c);
    }

    std::wstring_view trim_left(std::wstring_view text) const;
    std::wstring_view trim_right(std::wstring_view text) const;

private:
    const std::ctype<wchar_t>& ctype_;
    std::array<bool, 256> kept_{};
};

struct entry_line {
    std::int32_t kind = 0;      // code >> 8, 0 to 7
    std::int32_t category = 0;  // code & 0xFF, with 0xFF as -1
    std::wstring_view path;     // into the parsed text, without leading white space
};

// Parses `text` as a std::wistringstream over it would extract the fields: an
// int (n, 0 or more), ':', an int in base 16 (the code), ':', the flag '0' or
// '1', the word "--"; each skipping the white space before it. The path is
// what follows the word, without leading white space, and empty when the word
// ends the text. `white_space` must hold the stream's locale's facet. False
// when the line breaks the grammar; `line` is then unspecified.
bool parse_entry_line(std::wstring_view text, const white_space_class& white_space, entry_line& line);

}  // namespace uninstall
