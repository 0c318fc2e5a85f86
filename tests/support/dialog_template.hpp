// Reads an extended dialog template (DLGTEMPLATEEX with its DLGITEMTEMPLATEEX
// items) into plain fields, so that tests can check what a resource compiler
// made of a dialog script.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hm_test {

// A name or ordinal field of a template: an ordinal (0xFFFF, value), a text,
// or neither.
struct name_or_ordinal {
    std::uint16_t ordinal = 0;  // 0: not an ordinal
    std::wstring text;
};

struct dialog_item {
    std::uint32_t help_id, ex_style, style;
    std::int16_t x, y, cx, cy;
    std::int32_t id;
    name_or_ordinal window_class, title;
    std::uint16_t extra_count;
};

struct dialog_template {
    std::uint16_t version, signature;
    std::uint32_t help_id, ex_style, style;
    std::int16_t x, y, cx, cy;
    name_or_ordinal menu, window_class;
    std::wstring title;
    // Present only with DS_SETFONT or DS_SHELLFONT.
    std::uint16_t point_size = 0, weight = 0;
    std::uint8_t italic = 0, charset = 0;
    std::wstring typeface;
    std::vector<dialog_item> items;
};

// Throws std::runtime_error when `bytes` is not an extended template or ends
// before the template does.
dialog_template read_dialog_template(const void* bytes, std::size_t size);

// The template `id` of `module`'s RT_DIALOG resources; throws
// std::runtime_error when it is missing.
dialog_template load_dialog_template(HMODULE module, WORD id);

}  // namespace hm_test
