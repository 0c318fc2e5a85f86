/*
 * Parses an extended dialog template from raw bytes into a dialog_template. A reader checks bounds
 * as it walks the header, the menu and class names, the title and the font block, which is read
 * only for DS_SETFONT or DS_SHELLFONT, and then each item, each one starting on a 4-byte boundary.
 * load_dialog_template finds and locks an RT_DIALOG resource and passes its bytes and size to the
 * parser. A read that would pass the end throws std::runtime_error.
 */
#include "support/dialog_template.hpp"

#include <cstring>
#include <stdexcept>

namespace hm_test {
namespace {

// A cursor over the template's bytes that refuses to read past its end.
class reader {
public:
    reader(const void* bytes, std::size_t size) : begin_(static_cast<const char*>(bytes)), size_(size) {}

    template <class T>
    T get() {
        T value;
        // The value is copied with memcpy after the bounds check, so an unaligned offset is fine.
        need(sizeof value);
        std::memcpy(&value, begin_ + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }

    std::wstring text() {
        std::wstring result;
        // The terminating zero is consumed but not kept; a string with no zero before the end
        // throws from get.
        for (wchar_t c = get<wchar_t>(); c != 0; c = get<wchar_t>())
            result += c;
        return result;
    }

    name_or_ordinal name() {
        name_or_ordinal result;
        const auto first = get<std::uint16_t>();
        // 0xFFFF means an ordinal follows, and 0 means the field is empty, with both members left
        // at their defaults. Any other value is the first character of a zero-terminated string;
        // for example, FF FF 05 00 gives ordinal 5.
        if (first == 0xFFFF) {
            result.ordinal = get<std::uint16_t>();
        } else if (first != 0) {
            result.text = wchar_t(first);
            result.text += text();
        }
        return result;
    }

    // Rounds up to a multiple of 4 counted from the start of the bytes: 13 becomes 16, and 16
    // stays 16. There is no bounds check here; the next read does it.
    void align_dword() { at_ = (at_ + 3) & ~std::size_t(3); }
    void skip(std::size_t count) {
        need(count);
        at_ += count;
    }

private:
    void need(std::size_t count) const {
        // Tested as at_ > size_ - count so that at_ + count cannot overflow, and the first test
        // keeps size_ - count from wrapping. With size 10, at 8 and count 4, 8 > 6, so it throws.
        if (count > size_ || at_ > size_ - count)
            throw std::runtime_error("dialog template ends early");
    }

    const char* begin_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

dialog_template read_dialog_template(const void* bytes, std::size_t size) {
    reader in(bytes, size);
    dialog_template t{};
    t.version = in.get<std::uint16_t>();
    t.signature = in.get<std::uint16_t>();
    // A classic DLGTEMPLATE fails here.
    if (t.version != 1 || t.signature != 0xFFFF)
        throw std::runtime_error("not an extended dialog template");
    t.help_id = in.get<std::uint32_t>();
    t.ex_style = in.get<std::uint32_t>();
    t.style = in.get<std::uint32_t>();
    const auto count = in.get<std::uint16_t>();
    t.x = in.get<std::int16_t>();
    t.y = in.get<std::int16_t>();
    t.cx = in.get<std::int16_t>();
    t.cy = in.get<std::int16_t>();
    t.menu = in.name();
    t.window_class = in.name();
    t.title = in.text();
    // Without these styles the font fields keep their zero defaults.
    if (t.style & (DS_SETFONT | DS_SHELLFONT)) {
        t.point_size = in.get<std::uint16_t>();
        t.weight = in.get<std::uint16_t>();
        t.italic = in.get<std::uint8_t>();
        t.charset = in.get<std::uint8_t>();
        t.typeface = in.text();
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        in.align_dword();
        dialog_item item{};
        item.help_id = in.get<std::uint32_t>();
        item.ex_style = in.get<std::uint32_t>();
        item.style = in.get<std::uint32_t>();
        item.x = in.get<std::int16_t>();
        item.y = in.get<std::int16_t>();
        item.cx = in.get<std::int16_t>();
        item.cy = in.get<std::int16_t>();
        item.id = in.get<std::int32_t>();
        item.window_class = in.name();
        item.title = in.name();
        // The extra creation data is skipped unparsed, and only its length is kept.
        item.extra_count = in.get<std::uint16_t>();
        in.skip(item.extra_count);
        t.items.push_back(std::move(item));
    }
    return t;
}

dialog_template load_dialog_template(HMODULE module, WORD id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    // Each step runs only when the one before succeeded, so a null from any of them ends in the
    // throw below.
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        throw std::runtime_error("dialog template " + std::to_string(id) + " not found");
    return read_dialog_template(bytes, SizeofResource(module, found));
}

}  // namespace hm_test
