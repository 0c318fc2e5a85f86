/*
 * Captures the text that this process writes with OutputDebugStringA or OutputDebugStringW, with
 * no debugger attached. The constructor registers catch_print and empties the two shared lists.
 * From then on, catch_print files each debug-print exception's text into the narrow or the wide
 * list under the one mutex. lines() then reads back whichever list applies.
 */
#include "support/debug_output.hpp"

#include <windows.h>

#include <mutex>
#include <stdexcept>

namespace hm_test {
namespace {

constexpr DWORD print_exception = 0x40010006;       // DBG_PRINTEXCEPTION_C
constexpr DWORD print_exception_wide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

std::mutex mutex;
std::vector<std::string> narrow_texts;
std::vector<std::string> wide_texts;

// The first call measures the UTF-8 size and the second fills a string of exactly that size, so
// the result carries no terminating NUL.
std::string utf8(const wchar_t* text, ULONG_PTR length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr, nullptr);
    return result;
}

// The lengths passed count the terminating NUL.
LONG CALLBACK catch_print(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    // A debug-print exception carries the length in parameter 0 and the text's address in
    // parameter 1; a record with fewer parameters is not one of them.
    if (record.NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    const ULONG_PTR length = record.ExceptionInformation[0];
    const ULONG_PTR text = record.ExceptionInformation[1];
    if (record.ExceptionCode == print_exception_wide && length > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        // Dropping the counted NUL: "hi" arrives with length 3 and is kept as 2 characters.
        wide_texts.push_back(utf8(reinterpret_cast<const wchar_t*>(text), length - 1));
    } else if (record.ExceptionCode == print_exception && length > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        narrow_texts.emplace_back(reinterpret_cast<const char*>(text), length - 1);
    }
    // The exception is never handled here, so the system's own handling goes on as if nothing had
    // looked at it.
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// A first argument of 1 puts this handler ahead of those already registered.
debug_output_listener::debug_output_listener() : handler_(AddVectoredExceptionHandler(1, catch_print)) {
    if (!handler_)
        throw std::runtime_error("AddVectoredExceptionHandler failed");
    // Emptied here so that lines() holds only what was written while this listener lives.
    std::lock_guard<std::mutex> lock(mutex);
    narrow_texts.clear();
    wide_texts.clear();
}

debug_output_listener::~debug_output_listener() {
    RemoveVectoredExceptionHandler(handler_);
}

std::vector<std::string> debug_output_listener::lines() const {
    std::lock_guard<std::mutex> lock(mutex);
    // A system that raises the wide form passes the narrow one on only when
    // no debugger took the wide one.
    return wide_texts.empty() ? narrow_texts : wide_texts;
}

}  // namespace hm_test
