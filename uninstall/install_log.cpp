#include "uninstall/install_log.hpp"

#include "hm/code_page.hpp"

#include <windows.h>

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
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

// CreateFileW's "no handle" is INVALID_HANDLE_VALUE, not null.
class file_handle {
public:
    explicit file_handle(HANDLE handle) : handle_(handle) {}
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    ~file_handle() {
        if (*this)
            CloseHandle(handle_);
    }

    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Cuts the file into lines exactly where a reader taking one byte per
// ReadFile would: the same line ends, the same limits, the same switch to
// UTF-16, and the reading ends where that reader's would (a failed read at
// the start of the block that failed).
class line_reader {
public:
    enum class result {
        line,       // a line ended by its line feed
        last_line,  // the line that the end of the file ends, maybe empty
        stop,       // a failed read or an overlong line: nothing more is read
    };

    explicit line_reader(HANDLE file) : file_(file), block_(new char[read_block_bytes]) {
        line_.reserve(line_buffer_bytes);
    }

    // `first_line` holds while no line has been counted: only then may a
    // line open with the byte-order mark, and that line's text begins after it.
    result next(bool first_line);
    std::wstring text(bool first_line) const;

private:
    bool take_narrow(bool first_line);
    bool take_wide();
    std::size_t room() const;

    HANDLE file_;
    std::unique_ptr<char[]> block_;
    const char* next_ = nullptr;
    const char* end_ = nullptr;
    bool utf16_ = false;
    std::string line_;
};

line_reader::result line_reader::next(bool first_line) {
    line_.clear();
    for (;;) {
        if (next_ == end_) {
            DWORD count = 0;
            if (!ReadFile(file_, block_.get(), read_block_bytes, &count, nullptr))
                return result::stop;
            if (count == 0)
                return result::last_line;
            next_ = block_.get();
            end_ = next_ + count;
        }
        // Checked only once another byte is known to exist, so that a line
        // of exactly the limit still ends at the end of the file.
        if (room() == 0)
            return result::stop;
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

std::wstring line_reader::text(bool first_line) const {
    if (!utf16_)
        return hm::a2w(line_.data(), line_.data() + std::min(line_.find('\0'), line_.size()));
    std::wstring text;
    // A byte left over at the end of the file makes no code unit.
    const std::size_t units = line_.size() / 2;
    text.reserve(units);
    for (std::size_t i = first_line ? 1 : 0; i < units; ++i) {
        const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(line_[2 * i]) |
                                               static_cast<unsigned char>(line_[2 * i + 1]) << 8);
        if (unit == L'\0')
            break;
        text += unit;
    }
    return text;
}

bool is_comment(const std::wstring& text) {
    return text.size() >= 2 && text[0] == L'/' && text[1] == L'/';
}

bool contains(const std::wstring& text, const wchar_t* words) {
    return text.find(words) != std::wstring::npos;
}

// Checks a comment line where the header needs one; false ends the reading.
bool check_comment(std::wstring text, std::uint64_t line_index, int& version) {
    text.erase(0, text.find_first_not_of(L'/'));
    boost::algorithm::trim_left(text);
    switch (line_index) {
    case 0: {
        static const std::wstring title = L"Uninstall Log File v";
        const auto at = text.find(title);
        if (at != std::wstring::npos) {
            text.erase(at, title.size());
            std::wistringstream(text) >> version;
        }
        return version == 1;
    }
    case 2:
        return contains(text, L"Install");
    case 3:
        return contains(text, L"Install Path : ");
    case 4:
        return contains(text, L"Shortcut Path : ");
    default:
        return true;
    }
}

struct parsed_entry {
    std::int32_t kind = 0;
    std::int32_t category = 0;
    std::wstring path;
};

// n : code : flag -- path, with white space allowed before every field.
bool parse_entry(const std::wstring& text, parsed_entry& entry) {
    std::wistringstream in(text);
    int number = 0;
    wchar_t separator = 0;
    int code = 0;
    wchar_t flag = 0;
    std::wstring marker;
    if (!(in >> number) || number < 0)
        return false;
    if (!(in >> separator) || separator != L':')
        return false;
    if (!(in >> std::setbase(16) >> code))
        return false;
    entry.kind = code >> 8;
    if (entry.kind < 0 || entry.kind > install_log::max_kind)
        return false;
    entry.category = (code & 0xFF) == 0xFF ? -1 : code & 0xFF;
    if (!(in >> separator) || separator != L':')
        return false;
    if (!(in >> flag) || (flag != L'0' && flag != L'1'))
        return false;
    if (!(in >> marker) || marker != L"--")
        return false;
    // With "--" at the end of the text the stream is at its end, tellg()
    // fails, and the path is empty.
    const std::wistringstream::pos_type at = in.tellg();
    entry.path.clear();
    if (at != std::wistringstream::pos_type(-1) && entry.kind != install_log::uninstall_key_kind &&
        entry.kind != install_log::recorded_kind) {
        entry.path = text.substr(static_cast<std::size_t>(at));
        boost::algorithm::trim_left(entry.path);
    }
    return true;
}

}  // namespace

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

void install_log::read(const wchar_t* path) {
    if (!path)
        return;
    // Read sharing only: while it is read, nobody can change or delete it.
    const file_handle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    line_reader lines(file.get());
    std::uint64_t line_index = 0;
    int version = 0;
    parsed_entry parsed;
    for (;;) {
        const bool first_line = line_index == 0;
        const line_reader::result status = lines.next(first_line);
        if (status == line_reader::result::stop)
            return;
        std::wstring text = lines.text(first_line);
        // A line without text is no line at all; a blank one is, and fails
        // below as an entry.
        if (!text.empty()) {
            boost::algorithm::trim_right(text);
            if (is_comment(text)) {
                if (!check_comment(std::move(text), line_index, version))
                    return;
            } else {
                if (version != 1 || !parse_entry(text, parsed))
                    return;
                append(parsed.kind, parsed.category, std::move(parsed.path));
            }
            ++line_index;
        }
        if (status == line_reader::result::last_line)
            return;
    }
}

}  // namespace uninstall
