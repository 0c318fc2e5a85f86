#include "hm/res/string.hpp"

#include "hm/lang/settings.hpp"

namespace hm::res {
namespace {

constexpr std::uint16_t strings_per_block = 16;

}  // namespace

const std::uint16_t* find_string_entry(HMODULE module, std::uint16_t id) {
    const WORD block = static_cast<WORD>(id / strings_per_block + 1);
    const unsigned entry = id % strings_per_block;
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(block), RT_STRING);
    if (!found)
        return nullptr;
    const HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return nullptr;
    const auto* const start = static_cast<const std::uint16_t*>(LockResource(loaded));
    if (!start)
        return nullptr;

    // Walked by offsets, so that a length word pointing far beyond the block
    // never forms a pointer outside it.
    const std::size_t units = SizeofResource(module, found) / sizeof(std::uint16_t);
    std::size_t at = 0;
    for (unsigned i = 0; i < entry; ++i) {
        if (at >= units)
            return nullptr;
        at += 1 + start[at];
    }
    // An entry whose text runs past the block would be read past it: it
    // counts as missing.
    if (at >= units || start[at] > units - at - 1)
        return nullptr;
    return start + at;
}

std::pair<const wchar_t*, std::size_t> find_string(std::uint16_t id) {
    const HMODULE module = hm::lang::resource_module();
    const std::uint16_t* entry = find_string_entry(module, id);
    if (!entry) {
        const HMODULE executable = GetModuleHandleW(nullptr);
        if (module == executable)
            return {nullptr, 0};
        entry = find_string_entry(executable, id);
        if (!entry)
            return {nullptr, 0};
    }
    // wchar_t is the 16-bit UTF-16 unit on Windows.
    return {reinterpret_cast<const wchar_t*>(entry + 1), *entry};
}

std::wstring load_string(std::uint16_t id) {
    std::wstring text;
    if (id != 0) {
        const auto [data, length] = find_string(id);
        if (data)
            text.assign(data, length);
    }
    return text;
}

}  // namespace hm::res
