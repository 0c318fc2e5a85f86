#include "hm/code_page.hpp"

#include <windows.h>

#include <cstddef>
#include <limits>
#include <memory>

namespace hm {
namespace details {
namespace {

// The conversion functions take their counts as int.
constexpr std::ptrdiff_t max_count = std::numeric_limits<int>::max();

// w2a sizes its buffer with this: no ANSI code page, UTF-8 included, takes
// more than 3 bytes for one UTF-16 unit.
constexpr int max_bytes_per_unit = 5;

// A larger output range than an int can name is as good as one of max_count.
int output_count(std::ptrdiff_t n) {
    return n > max_count ? static_cast<int>(max_count) : static_cast<int>(n);
}

// One system call over the whole input: all of it converts, or nothing.
template <typename From, typename To, typename Convert>
std::codecvt_base::result convert_whole(const From* from, const From* from_end, const From*& from_next, To* to,
                                        To* to_end, To*& to_next, Convert convert) {
    from_next = from_end;
    to_next = to;
    if (from == from_end)
        return std::codecvt_base::ok;
    if (from_end - from > max_count)
        return std::codecvt_base::error;
    const int written = convert(static_cast<int>(from_end - from), output_count(to_end - to));
    if (written <= 0)
        return std::codecvt_base::error;
    to_next = to + written;
    return std::codecvt_base::ok;
}

// The conversion functions answer ERROR_INVALID_FLAGS for every flag with
// UTF-7, the ISO 2022 code pages (50220 to 50229), the ISCII ones (57002 to
// 57011) and the symbol code page, and for every flag but the one that
// reports invalid input with UTF-8 and GB 18030 (54936).
bool takes_conversion_flags(UINT code_page) {
    return !(code_page == CP_UTF8 || code_page == CP_UTF7 || code_page == 54936 || code_page == CP_SYMBOL ||
             (code_page >= 50220 && code_page <= 50229) || (code_page >= 57002 && code_page <= 57011));
}

}  // namespace

// CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP stand for another code page,
// which only the system can name (the thread's, the user's UTF-8 setting).
// When it cannot, the code page is taken as it is.
UINT actual_code_page(UINT code_page) {
    if (code_page > CP_THREAD_ACP)
        return code_page;
    CPINFOEXW info{};
    return GetCPInfoExW(code_page, 0, &info) ? info.CodePage : code_page;
}

conversion_flags conversion_flags_for(std::uint32_t code_page) {
    if (!takes_conversion_flags(actual_code_page(code_page)))
        return {0, 0};
    // No best fit: a character the code page lacks must not turn into a
    // lookalike that names something else (a path, a locale).
    return {MB_PRECOMPOSED, WC_NO_BEST_FIT_CHARS};
}

w2a_codecvt::w2a_codecvt(std::uint32_t code_page) : code_page(code_page), flags_(conversion_flags_for(code_page)) {}

bool w2a_codecvt::do_always_noconv() const noexcept {
    return false;
}

int w2a_codecvt::do_max_length() const noexcept {
    return max_bytes_per_unit;
}

int w2a_codecvt::do_encoding() const noexcept {
    return 0;
}

w2a_codecvt::result w2a_codecvt::do_in(state_type& /*state*/, const extern_type* from,
                                       const extern_type* from_end, const extern_type*& from_next,
                                       intern_type* to, intern_type* to_end, intern_type*& to_next) const {
    return convert_whole(from, from_end, from_next, to, to_end, to_next, [&](int from_count, int to_count) {
        return MultiByteToWideChar(code_page, flags_.to_wide, from, from_count, to, to_count);
    });
}

w2a_codecvt::result w2a_codecvt::do_out(state_type& /*state*/, const intern_type* from,
                                        const intern_type* from_end, const intern_type*& from_next,
                                        extern_type* to, extern_type* to_end, extern_type*& to_next) const {
    return convert_whole(from, from_end, from_next, to, to_end, to_next, [&](int from_count, int to_count) {
        return WideCharToMultiByte(code_page, flags_.to_narrow, from, from_count, to, to_count, nullptr, nullptr);
    });
}

w2a_codecvt::result w2a_codecvt::do_unshift(state_type& /*state*/, extern_type* to, extern_type* /*to_end*/,
                                            extern_type*& to_next) const {
    to_next = to;
    return ok;
}

int w2a_codecvt::do_length(state_type& /*state*/, const extern_type* from, const extern_type* from_end,
                           std::size_t max) const {
    if (from == from_end || from_end - from > max_count)
        return 0;
    const int units =
        MultiByteToWideChar(code_page, flags_.to_wide, from, static_cast<int>(from_end - from), nullptr, 0);
    if (units <= 0)
        return 0;
    return static_cast<std::size_t>(units) < max ? units : static_cast<int>(max);
}

}  // namespace details

namespace {

// Short texts convert without a heap allocation besides their result.
template <typename Char>
class scratch_buffer {
public:
    explicit scratch_buffer(std::size_t count)
        : heap_(count * sizeof(Char) < stack_bytes ? nullptr : new Char[count]) {}

    Char* data() { return heap_ ? heap_.get() : stack_; }

private:
    static constexpr std::size_t stack_bytes = 512;
    Char stack_[stack_bytes / sizeof(Char)];
    std::unique_ptr<Char[]> heap_;
};

constexpr std::size_t max_units = 0x7FFFFFFE;

}  // namespace

std::wstring a2w(const char* first, const char* last) {
    if (first == last || last - first > details::max_count)
        return {};
    const details::w2a_codecvt facet(CP_THREAD_ACP);
    std::mbstate_t state{};
    const int count = facet.length(state, first, last, max_units);
    if (count == 0)
        return {};
    scratch_buffer<wchar_t> buffer(static_cast<std::size_t>(count));
    const char* from_next = nullptr;
    wchar_t* to_next = nullptr;
    if (facet.in(state, first, last, from_next, buffer.data(), buffer.data() + count, to_next) !=
        std::codecvt_base::ok)
        return {};
    return std::wstring(buffer.data(), to_next);
}

// Named once: the system then finds the code page's table at once, where
// CP_THREAD_ACP makes it look the thread's locale up on every call.
a2w_converter::a2w_converter() : facet_(details::actual_code_page(CP_THREAD_ACP)) {}

void a2w_converter::operator()(const char* first, const char* last, std::wstring& result) const {
    result.clear();
    if (first == last || last - first > details::max_count)
        return;
    std::mbstate_t state{};
    const char* from_next = nullptr;
    wchar_t* to_next = nullptr;
    // No code page makes more UTF-16 units than it takes bytes, so one call
    // mostly does; counting first, as a2w does, is the way back should one.
    result.resize(static_cast<std::size_t>(last - first));
    if (facet_.in(state, first, last, from_next, result.data(), result.data() + result.size(), to_next) !=
        std::codecvt_base::ok) {
        const int count = facet_.length(state, first, last, max_units);
        result.resize(static_cast<std::size_t>(count));
        if (count == 0 || facet_.in(state, first, last, from_next, result.data(), result.data() + count, to_next) !=
                              std::codecvt_base::ok) {
            result.clear();
            return;
        }
    }
    result.resize(static_cast<std::size_t>(to_next - result.data()));
}

std::string w2a(const wchar_t* first, const wchar_t* last) {
    if (first == last)
        return {};
    const details::w2a_codecvt facet(CP_THREAD_ACP);
    std::mbstate_t state{};
    const std::ptrdiff_t bytes_per_unit = facet.max_length();
    if (last - first > details::max_count / bytes_per_unit)
        return {};
    const std::size_t size = static_cast<std::size_t>((last - first) * bytes_per_unit);
    scratch_buffer<char> buffer(size);
    const wchar_t* from_next = nullptr;
    char* to_next = nullptr;
    if (facet.out(state, first, last, from_next, buffer.data(), buffer.data() + size, to_next) !=
        std::codecvt_base::ok)
        return {};
    return std::string(buffer.data(), to_next);
}

}  // namespace hm
