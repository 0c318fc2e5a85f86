// Reader of a version resource block: the string values of its first UTF-16
// translation, its file flags, and the product's name as the user sees it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hm {

// Never fails: a missing block, fixed part, translation or value reads as an
// empty string and flags 0. Every answer points into the block, which must
// outlive the reader (the executable's own resource lives as long as the process).
class version_info {
public:
    // Either an owned copy of a block in `data` (with null and 0), or an empty
    // `data` with a block that lies elsewhere and its size.
    version_info(std::vector<char> data, const void* block, std::uint32_t size);

    // The block and its parsed pointers belong together; a copy would point
    // into the original's bytes. Moving hands the owned bytes over where they
    // are and leaves the source an empty reader.
    version_info(const version_info&) = delete;
    version_info& operator=(const version_info&) = delete;
    version_info(version_info&& other) noexcept;
    version_info& operator=(version_info&& other) noexcept;

    // The executable's own version resource (name 1), looked up once per process.
    static version_info of_module();

    std::wstring string_value(const wchar_t* name, std::size_t length) const;
    std::wstring value(const std::wstring& name) const;
    std::wstring product_name() const;
    std::wstring product_version() const;
    std::wstring legal_notice() const;

    // dwFileFlags masked by dwFileFlagsMask; 0 without a fixed part.
    std::uint32_t file_flags() const;

    // "ProductName", with the names that two other product families of the
    // maker carry in some UI languages.
    std::wstring localized_product_name() const;

    // The localized product name and "ProductVersion" joined by a blank, with
    // markers for pre-release, private and debug builds.
    std::wstring display_name() const;

private:
    std::vector<char> data;
    const void* block;
    std::uint32_t size;
    const VS_FIXEDFILEINFO* fixed = nullptr;
    // "llllcccc" per (language, code page) pair of code page 1200, in the block's order.
    std::vector<std::wstring> translations;

    // The `bytes` from `answer` lie within the block.
    bool holds(const void* answer, std::size_t bytes) const;
};

}  // namespace hm
