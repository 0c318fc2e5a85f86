#include "hm/version_info.hpp"

#include "hm/lang/settings.hpp"
#include "hm/product.hpp"
#include "hm/res/resource.hpp"

#include <boost/algorithm/string/replace.hpp>

#include <cstring>
#include <cwchar>
#include <utility>

namespace hm {

namespace {

constexpr WORD utf16_code_page = 1200;

constexpr product_code family_mask = ~product_code{0xFF};
constexpr product_code family_dernwick = 0x200;
constexpr product_code family_calvoris = 0x100;

constexpr lang::language_index german = 2;

// A node of the block: wLength, wValueLength and wType, then its key, a
// NUL-terminated UTF-16 text, then its value and its children, each
// starting on a 32-bit boundary of the block.
constexpr std::size_t node_header_bytes = 3 * sizeof(WORD);
constexpr WORD binary_node = 0;
constexpr WORD text_node = 1;

// VerQueryValueW looks at most three levels below the root:
// "\StringFileInfo\<translation>\<name>".
constexpr int queried_levels = 3;

WORD word_at(const BYTE* block, std::size_t offset) {
    WORD value;
    std::memcpy(&value, block + offset, sizeof(value));
    return value;
}

std::size_t aligned(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

// VerQueryValueW takes no size: it walks the block in place by the lengths
// that the block states, and it takes a block whose type word reads as a
// narrow key for a 16-bit one, whose text it widens into the space after
// the block. It stays inside [offset, end) only when every node that it can
// visit has a type of the 32-bit layout, lies within its parent, and ends
// its key inside itself.
bool node_nests(const BYTE* block, std::size_t offset, std::size_t end, int levels_below) {
    if (end - offset < node_header_bytes + sizeof(WORD))
        return false;
    const WORD length = word_at(block, offset);
    const WORD value_length = word_at(block, offset + sizeof(WORD));
    const WORD type = word_at(block, offset + 2 * sizeof(WORD));
    if (length < node_header_bytes + sizeof(WORD) || length > end - offset ||
        (type != binary_node && type != text_node))
        return false;
    const std::size_t node_end = offset + length;
    std::size_t key_end = offset + node_header_bytes;
    for (;; key_end += sizeof(WORD)) {
        if (node_end - key_end < sizeof(WORD))
            return false;
        if (word_at(block, key_end) == 0)
            break;
    }
    if (levels_below == 0)
        return true;
    const std::size_t value_bytes = value_length * (type == text_node ? sizeof(wchar_t) : 1);
    for (std::size_t child = aligned(aligned(key_end + sizeof(WORD)) + value_bytes); child < node_end;
         child = aligned(child + word_at(block, child))) {
        if (!node_nests(block, child, node_end, levels_below - 1))
            return false;
    }
    return true;
}

}  // namespace

version_info::version_info(std::vector<char> data_, const void* block_, std::uint32_t size_)
    : data(std::move(data_)),
      block(block_ ? block_ : data.data()),
      size(size_ ? size_ : static_cast<std::uint32_t>(data.size())) {
    // A block that claims more than its size, or whose nodes do not nest,
    // is not read at all: VerQueryValueW would walk out of it.
    if (size == 0 || !node_nests(static_cast<const BYTE*>(block), 0, size, queried_levels))
        return;

    void* answer = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, L"\\", &answer, &length) || !holds(answer, length))
        return;
    // A block without a fixed part answers TRUE with length 0 under Wine;
    // only a whole record with its signature is taken.
    const auto* const candidate = static_cast<const VS_FIXEDFILEINFO*>(answer);
    if (candidate && length >= sizeof(VS_FIXEDFILEINFO) && candidate->dwSignature == VS_FFI_SIGNATURE)
        fixed = candidate;

    if (!VerQueryValueW(block, L"\\VarFileInfo\\Translation", &answer, &length) || !answer ||
        !holds(answer, length))
        return;
    // (language, code page) pairs of 16-bit words.
    const auto* const words = static_cast<const WORD*>(answer);
    const UINT pair_count = length / (2 * sizeof(WORD));
    for (UINT i = 0; i < pair_count; ++i) {
        const WORD language = words[2 * i];
        const WORD code_page = words[2 * i + 1];
        if (code_page != utf16_code_page)
            continue;
        wchar_t text[9];
        std::swprintf(text, 9, L"%04hx%04hx", language, code_page);
        translations.emplace_back(text);
    }
}

// std::vector's move hands its storage over, so the pointers into an owned
// block stay valid in the destination.
version_info::version_info(version_info&& other) noexcept
    : data(std::move(other.data)),
      block(std::exchange(other.block, nullptr)),
      size(std::exchange(other.size, 0)),
      fixed(std::exchange(other.fixed, nullptr)),
      translations(std::move(other.translations)) {
    other.data.clear();
    other.translations.clear();
}

version_info& version_info::operator=(version_info&& other) noexcept {
    if (&other != this) {
        data = std::move(other.data);
        block = std::exchange(other.block, nullptr);
        size = std::exchange(other.size, 0);
        fixed = std::exchange(other.fixed, nullptr);
        translations = std::move(other.translations);
        other.data.clear();
        other.translations.clear();
    }
    return *this;
}

// A length stated inside the block may reach beyond it; an answer counts
// only when every byte of it lies within the block.
bool version_info::holds(const void* answer, std::size_t bytes) const {
    const auto first = reinterpret_cast<std::uintptr_t>(block);
    const auto at = reinterpret_cast<std::uintptr_t>(answer);
    return at >= first && at - first <= size && bytes <= size - (at - first);
}

version_info version_info::of_module() {
    static const res::resource_view own = res::find_resource(MAKEINTRESOURCEW(1), RT_VERSION, true);
    return version_info({}, own.data, own.size);
}

std::wstring version_info::string_value(const wchar_t* name, std::size_t length) const {
    if (size == 0 || translations.empty())
        return {};
    std::wstring path = L"\\StringFileInfo\\" + translations.front() + L"\\";
    path.append(name, length);
    void* answer = nullptr;
    UINT characters = 0;
    if (!VerQueryValueW(block, path.c_str(), &answer, &characters) || characters == 0 || !answer ||
        !holds(answer, std::size_t{characters} * sizeof(wchar_t)))
        return {};
    const auto* const text = static_cast<const wchar_t*>(answer);
    // The stored length counts the terminator when there is one.
    if (text[characters - 1] == L'\0')
        --characters;
    return std::wstring(text, characters);
}

std::wstring version_info::value(const std::wstring& name) const {
    return string_value(name.data(), name.size());
}

std::wstring version_info::product_name() const {
    return value(L"ProductName");
}

std::wstring version_info::product_version() const {
    return value(L"ProductVersion");
}

std::wstring version_info::legal_notice() const {
    return value(L"LegalCopyright");
}

std::uint32_t version_info::file_flags() const {
    return fixed ? fixed->dwFileFlags & fixed->dwFileFlagsMask : 0;
}

std::wstring version_info::localized_product_name() const {
    std::wstring name = product_name();
    const lang::language_index language = lang::settings::instance().index;
    const product_code family = current_product & family_mask;
    // Each build's "SpecialBuild" is decided by the first reader that asks;
    // the process reads only its own block, so later readers agree.
    if (family == family_dernwick) {
        static const bool istrane_build = value(L"SpecialBuild") == L"Istrane";
        if (istrane_build && language == german)
            boost::algorithm::replace_last(name, L"Dernwick", L"Istrane");
        else if (language != lang::french)
            boost::algorithm::replace_last(name, L"Dernwick", L"Elsmoor");
    } else if (family == family_calvoris) {
        static const bool jorvane_build = value(L"SpecialBuild") == L"Jorvane";
        if (jorvane_build && language == german)
            boost::algorithm::replace_last(name, L"Calvoris", L"Jorvane");
    }
    return name;
}

std::wstring version_info::display_name() const {
    std::wstring name = localized_product_name();
    const std::wstring version = product_version();
    if (!version.empty())
        name += L" " + version;
    const std::uint32_t flags = file_flags();
    const LCID lcid = lang::settings::instance().lcid;
    if ((flags & VS_FF_PRERELEASE) && PRIMARYLANGID(LANGIDFROMLCID(lcid)) != LANG_FRENCH)
        boost::algorithm::replace_last(name, L"b\u00eata", L"beta");
    if (flags & VS_FF_PRIVATEBUILD)
        name += L" \u2013 Private";
    if (flags & VS_FF_DEBUG)
        name += L" \u2013 Debug";
    return name;
}

}  // namespace hm
