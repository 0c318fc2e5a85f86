/*
 * Throws the library's exceptions and fetches system message texts. A text missing in the asked
 * language falls back to the system's choice, and a code without text falls back to E_FAIL's text.
 */
#include "hm/error.hpp"

#include <stdexcept>
#include <system_error>

namespace hm {

void throw_system_error(int code) {
    throw std::system_error(code, std::system_category());
}

void throw_logic_error() {
    throw std::logic_error("logic error");
}

namespace {

// The system allocates the buffer, and inserts are ignored because no arguments are passed.
constexpr DWORD format_flags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;

// Frees a FormatMessageW buffer on every way out, also when the copy throws.
class local_buffer {
public:
    local_buffer() = default;
    local_buffer(const local_buffer&) = delete;
    local_buffer& operator=(const local_buffer&) = delete;
    ~local_buffer() { LocalFree(text); }
    wchar_t* text = nullptr;
};

bool format_message(DWORD code, LANGID language, std::wstring& result) {
    local_buffer buffer;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of the pointer, hence
    // the cast of &buffer.text.
    DWORD length = FormatMessageW(format_flags, nullptr, code, language,
                                  reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
    // Only a text missing in the asked language is retried with language 0; other failures give
    // up.
    if (length == 0 && language != 0 && GetLastError() == ERROR_RESOURCE_LANG_NOT_FOUND)
        length = FormatMessageW(format_flags, nullptr, code, 0,
                                reinterpret_cast<wchar_t*>(&buffer.text), 0, nullptr);
    if (length == 0 || !buffer.text)
        return false;
    result.assign(buffer.text);
    // Trims trailing CR and LF: "x\r\n" keeps up to index 0 and becomes "x", and a text of only
    // line breaks becomes empty.
    const auto end = result.find_last_not_of(L"\r\n");
    result.erase(end == std::wstring::npos ? 0 : end + 1);
    return true;
}

}  // namespace

std::wstring system_error_text(DWORD code, LANGID language) {
    std::wstring text;
    if (format_message(code, language, text))
        return text;
    // E_FAIL itself is not asked for twice.
    if (code != static_cast<DWORD>(E_FAIL) && format_message(static_cast<DWORD>(E_FAIL), language, text))
        return text;
    return L"Error";
}

}  // namespace hm
