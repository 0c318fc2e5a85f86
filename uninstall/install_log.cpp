#include "uninstall/install_log.hpp"

#include "hm/code_page.hpp"
#include "uninstall/install_log_line.hpp"
#include "uninstall/scoped_handle.hpp"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace uninstall {
namespace {

// The format's line buffer holds a line and the zero that ends its text, a
// byte in the 8-bit form and a code unit in UTF-16.
constexpr std::size_t line_buffer_bytes = 1024;
constexpr std::size_t narrow_line_max_bytes = line_buffer_bytes - sizeof(char);
constexpr std::size_t wide_line_max_bytes = line_buffer_bytes - sizeof(wchar_t);

// Logs run to megabytes; one system call per byte would cost millions.
constexpr DWORD read_block_bytes = 64 * 1024;

// ERROR_SUCCESS tells the caller that the file was read: a failed call that
// left no code must not pass for one.
DWORD failure_code(DWORD last_error) {
    return last_error != ERROR_SUCCESS ? last_error : ERROR_READ_FAULT;
}

install_log::read_file_function read_file = &ReadFile;

// Cuts the file into lines exactly where a reader taking one byte per
// ReadFile would: the same line ends, the same limits, the same switch to
// UTF-16, and the reading ends where that reader's would, at the very byte
// whose read fails.
class line_reader {
public:
    enum class result {
        line,       // a line ended by its line feed
        last_line,  // the line that the end of the file ends, maybe empty
        too_long,   // a line that does not fit the buffer: nothing more is read
        failed,     // a read failed, with error(): nothing more is read
    };

    explicit line_reader(HANDLE file) : file_(file), block_(new char[read_block_bytes]) {
        line_.reserve(line_buffer_bytes);
    }

    // `first_line` holds while no line has been counted: only then may a
    // line open with the byte-order mark, and that line's text begins after it.
    result next(bool first_line);
    // The text of the line that next() gave, into `text`, whose storage is
    // reused from line to line.
    void text(bool first_line, std::wstring& text) const;
    // The system's error once next() answered failed.
    DWORD error() const { return error_; }

private:
    bool fill();
    bool failed_with(DWORD error);
    bool take_narrow(bool first_line);
    bool take_wide();
    std::size_t room() const;

    HANDLE file_;
    std::unique_ptr<char[]> block_;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t offset_ = 0;  // of the block's end in the file
    DWORD bytes_one_by_one_ = 0;
    bool utf16_ = false;
    DWORD error_ = ERROR_SUCCESS;
    std::string line_;
    const hm::a2w_converter to_wide_;
};

// Reads the next block; false, with error_ set, when the read fails. A block
// that fails (a range another process has locked, an I/O error) is read
// again from its start one byte per call, so that the lines before the
// failing byte are still taken.
bool line_reader::fill() {
    for (;;) {
        const DWORD wanted = bytes_one_by_one_ > 0 ? 1 : read_block_bytes;
        DWORD count = 0;
        if (read_file(file_, block_.get(), wanted, &count, nullptr)) {
            bytes_one_by_one_ -= std::min(bytes_one_by_one_, count);
            offset_ += count;
            next_ = block_.get();
            end_ = next_ + count;
            return true;
        }
        if (wanted == 1)
            return failed_with(GetLastError());
        // Where a failed read leaves the file pointer is not promised.
        LARGE_INTEGER block_start{};
        block_start.QuadPart = static_cast<LONGLONG>(offset_);
        if (!SetFilePointerEx(file_, block_start, nullptr, FILE_BEGIN))
            return failed_with(GetLastError());
        bytes_one_by_one_ = read_block_bytes;
    }
}

bool line_reader::failed_with(DWORD error) {
    error_ = failure_code(error);
    return false;
}

line_reader::result line_reader::next(bool first_line) {
    line_.clear();
    for (;;) {
        if (next_ == end_) {
            if (!fill())
                return result::failed;
            if (next_ == end_)
                return result::last_line;
        }
        // Checked only once another byte is known to exist, so that a line
        // of exactly the limit still ends at the end of the file.
        if (room() == 0)
            return result::too_long;
        if (utf16_ ? take_wide() : take_narrow(first_line))
            return result::line;
    }
}

std::size_t line_reader::room() const {
    return (utf16_ ? wide_line_max_bytes : narrow_line_max_bytes) - line_.size();
}

// Takes bytes of the block into the line; true once its line feed is in.
bool line_reader::take_narrow(bool first_line) {
    static constexpr char byte_order_mark[] = {'\xFF', '\xFE'};
    if (first_line && line_.size() < sizeof byte_order_mark) {
        line_ += *next_++;
        if (line_.size() == sizeof byte_order_mark && line_[0] == byte_order_mark[0] &&
            line_[1] == byte_order_mark[1]) {
            utf16_ = true;
            return false;
        }
        return line_.back() == '\n';
    }
    const std::size_t count = std::min(static_cast<std::size_t>(end_ - next_), room());
    const auto* line_feed = static_cast<const char*>(std::memchr(next_, '\n', count));
    const char* stop = line_feed ? line_feed + 1 : next_ + count;
    line_.append(next_, stop);
    next_ = stop;
    return line_feed != nullptr;
}

// As take_narrow, in code units counted from the line's start: a 0x0A byte
// inside any other unit than U+000A does not end the line, and a unit may
// straddle two blocks.
bool line_reader::take_wide() {
    const char* const stop = next_ + std::min(static_cast<std::size_t>(end_ - next_), room());
    std::size_t size = line_.size();
    char previous = line_.empty() ? '\0' : line_.back();
    const char* p = next_;
    bool ended = false;
    while (p != stop && !ended) {
        const char byte = *p++;
        ++size;
        ended = size % 2 == 0 && previous == '\n' && byte == '\0';
        previous = byte;
    }
    line_.append(next_, p);
    next_ = p;
    return ended;
}

void line_reader::text(bool first_line, std::wstring& text) const {
    if (!utf16_) {
        to_wide_(line_.data(), line_.data() + std::min(line_.find('\0'), line_.size()), text);
        return;
    }
    text.clear();
    // A byte left over at the end of the file makes no code unit.
    const std::size_t units = line_.size() / 2;
    for (std::size_t i = first_line ? 1 : 0; i < units; ++i) {
        const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(line_[2 * i]) |
                                               static_cast<unsigned char>(line_[2 * i + 1]) << 8);
        if (unit == L'\0')
            break;
        text += unit;
    }
}

bool is_comment(std::wstring_view text) {
    return text.size() >= 2 && text[0] == L'/' && text[1] == L'/';
}

bool contains(std::wstring_view text, std::wstring_view words) {
    return text.find(words) != std::wstring_view::npos;
}

// The words, then a blank or the end of the text: an installer writes
// "Shortcut Path : " with nothing behind it when the user chose no shortcuts,
// and the right-trim has taken that blank.
bool holds_label(std::wstring_view text, std::wstring_view words) {
    for (auto at = text.find(words); at != std::wstring_view::npos; at = text.find(words, at + 1)) {
        const std::size_t after = at + words.size();
        if (after == text.size() || text[after] == L' ')
            return true;
    }
    return false;
}

// Checks a comment line where the header needs one; false ends the reading.
bool check_comment(std::wstring_view text, std::uint64_t line_index, int& version,
                   const white_space_class& white_space) {
    text.remove_prefix(std::min(text.find_first_not_of(L'/'), text.size()));
    text = white_space.trim_left(text);
    switch (line_index) {
    case 0: {
        static constexpr std::wstring_view title = L"Uninstall Log File v";
        const auto at = text.find(title);
        if (at != std::wstring_view::npos) {
            // The version is read from the start of what remains once the
            // title is cut out, wherever the title stood.
            std::wstring rest(text);
            rest.erase(at, title.size());
            std::wistringstream(rest) >> version;
        }
        return version == 1;
    }
    case 2:
        return contains(text, L"Install");
    case 3:
        return holds_label(text, L"Install Path :");
    case 4:
        return holds_label(text, L"Shortcut Path :");
    default:
        return true;
    }
}

bool keeps_path(std::int32_t kind) {
    return kind != install_log::uninstall_key_kind && kind != install_log::recorded_kind;
}

}  // namespace

void install_log::set_read_file_for_testing(read_file_function function) {
    read_file = function ? function : &ReadFile;
}

install_log::~install_log() {
    while (first) {
        entry* next = first->next;
        delete first;
        first = next;
    }
    last = nullptr;
}

void install_log::append(std::int32_t kind, std::int32_t category, std::wstring path) {
    entry* e = new entry;
    e->kind = kind;
    e->category = category;
    e->path = std::move(path);
    e->prev = last;
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
}

DWORD install_log::read(const wchar_t* path) {
    if (!path)
        return ERROR_SUCCESS;
    // Read sharing only: while it is read, nobody can change or delete it.
    const file_handle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return failure_code(GetLastError());
    // The global locale's, as the stream extractions that define the format use.
    const std::locale global_locale;
    const white_space_class white_space(std::use_facet<std::ctype<wchar_t>>(global_locale));
    line_reader lines(file.handle());
    std::uint64_t line_index = 0;
    int version = 0;
    // One buffer for every line's text, and each kept path allocated once at
    // its size: logs of many long lines otherwise leave the heap so
    // fragmented that the reading slows down with the square of their length.
    std::wstring text;
    text.reserve(line_buffer_bytes);
    entry_line parsed;
    for (;;) {
        const bool first_line = line_index == 0;
        const line_reader::result status = lines.next(first_line);
        if (status == line_reader::result::failed)
            return lines.error();
        if (status == line_reader::result::too_long)
            return ERROR_SUCCESS;
        lines.text(first_line, text);
        // A line without text is no line at all; a blank one is, and fails
        // below as an entry.
        if (!text.empty()) {
            const std::wstring_view line = white_space.trim_right(text);
            if (is_comment(line)) {
                if (!check_comment(line, line_index, version, white_space))
                    return ERROR_SUCCESS;
            } else {
                if (version != 1 || !parse_entry_line(line, white_space, parsed))
                    return ERROR_SUCCESS;
                append(parsed.kind, parsed.category, keeps_path(parsed.kind) ? std::wstring(parsed.path) : std::wstring());
            }
            ++line_index;
        }
        if (status == line_reader::result::last_line)
            return ERROR_SUCCESS;
    }
}

}  // namespace uninstall
