#include "hm/fs/module_path.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <string>

namespace hm::fs {
namespace {

// The longest path the system can hold (a UNICODE_STRING counts its length
// in 16-bit bytes), with its terminator.
constexpr DWORD longest_path_chars = std::numeric_limits<USHORT>::max() / sizeof(wchar_t) + 1;

// The run time copies the program path into a buffer of MAX_PATH characters
// and cuts what does not fit; a text that fills it may be such a cut, so the
// system is asked instead.
constexpr std::size_t runtime_path_buffer_chars = MAX_PATH;

boost::filesystem::path runtime_program_path() {
    // mingw's import library has no _get_wpgmptr; its headers reach the
    // run time's variable directly, which is null when the run time prepared
    // no wide arguments.
    const wchar_t* const program = _wpgmptr;
    if (!program || std::wcslen(program) + 1 >= runtime_path_buffer_chars)
        return {};
    return program;
}

}  // namespace

boost::filesystem::path module_path() {
    if (auto path = runtime_program_path(); !path.empty())
        return path;

    // A path that fills the buffer may have been cut, with or without a
    // terminator depending on the Windows version: grow until it fits, since
    // a cut path of our own executable names some other file.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size) {
            buffer.resize(length);
            return buffer;
        }
        if (size >= longest_path_chars)
            return {};
        buffer.assign(std::min<std::size_t>(buffer.size() * 2, longest_path_chars), L'\0');
    }
}

}  // namespace hm::fs
