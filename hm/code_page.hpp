// Conversion between UTF-16 and narrow text through a Windows code page, most
// often the ANSI code page of the calling thread.
#pragma once

#include <cstdint>
#include <cwchar>
#include <locale>
#include <string>

namespace hm {
namespace details {

// The flags that keep conversions through a code page exact: precomposed
// characters in, no best-fit lookalikes out. Windows refuses them for UTF-8
// (the ANSI code page by a user setting since Windows 10), UTF-7, GB 18030,
// the ISO 2022 and ISCII code pages and the symbol code page, and fails every
// conversion that passes them; those get none.
struct conversion_flags {
    std::uint32_t to_wide;    // for MultiByteToWideChar
    std::uint32_t to_narrow;  // for WideCharToMultiByte
};

// The flags for `code_page`; CP_ACP, CP_OEMCP, CP_MACCP and CP_THREAD_ACP
// are judged by the code page that they stand for at the time of the call.
conversion_flags conversion_flags_for(std::uint32_t code_page);

// A codecvt facet whose every conversion is one system call over the whole
// input, so it keeps no state between calls. It is made on the stack for one
// conversion and never installed in a locale.
class w2a_codecvt : public std::codecvt<wchar_t, char, std::mbstate_t> {
public:
    explicit w2a_codecvt(std::uint32_t code_page);
    ~w2a_codecvt() override = default;

    const std::uint32_t code_page;

protected:
    // mingw's base facet answers for a one-byte code page (max_length 1);
    // every Windows code page needs these answers instead.
    bool do_always_noconv() const noexcept override;
    int do_max_length() const noexcept override;
    int do_encoding() const noexcept override;

    result do_in(state_type& state, const extern_type* from, const extern_type* from_end,
                 const extern_type*& from_next, intern_type* to, intern_type* to_end,
                 intern_type*& to_next) const override;
    result do_out(state_type& state, const intern_type* from, const intern_type* from_end,
                  const intern_type*& from_next, extern_type* to, extern_type* to_end,
                  extern_type*& to_next) const override;
    result do_unshift(state_type& state, extern_type* to, extern_type* to_end,
                      extern_type*& to_next) const override;
    // Counts the UTF-16 units that the range converts to, not the bytes taken.
    int do_length(state_type& state, const extern_type* from, const extern_type* from_end,
                  std::size_t max) const override;

private:
    conversion_flags flags_;
};

}  // namespace details

// Both convert through the thread's ANSI code page (CP_THREAD_ACP). A failed
// conversion gives an empty string; only std::bad_alloc is thrown.
std::wstring a2w(const char* first, const char* last);
std::string w2a(const wchar_t* first, const wchar_t* last);

// a2w for many texts in a row, with the thread's ANSI code page as it is when
// the converter is made: one facet for all of them, and the result's storage
// reused, so that a text costs no heap allocation.
class a2w_converter {
public:
    a2w_converter();

    // The bytes [first, last) converted into `result`; empty when the
    // conversion fails.
    void operator()(const char* first, const char* last, std::wstring& result) const;

private:
    details::w2a_codecvt facet_;
};

}  // namespace hm
