#include "uninstall/localized_string.hpp"

#include "hm/lang/settings.hpp"
#include "hm/res/string.hpp"

#include <array>
#include <cstdint>

namespace uninstall {

namespace {

struct language_block {
    string_id offset;  // added to the French id
    bool translated;
};

// By language index. The offsets do not follow the index (Italian has 5000,
// Chinese 9000): the string table's ids fix them.
constexpr std::array<language_block, hm::lang::language_count> blocks{{
    {0, true},          // French
    {1000, true},       // English
    {2000, true},       // German
    {3000, true},       // Spanish
    {4000, true},       // Portuguese
    {6000, false},      // Dutch
    {7000, false},      // Danish
    {8000, true},       // Turkish
    {10000, false},     // Bulgarian
    {11000, true},      // Romanian
    {9000, false},      // Chinese
    {5000, true},       // Italian
    {12000, false},     // Czech
    {13000, false},     // Norwegian
    {14000, false},     // Greek
    {15000, false},     // Polish
    {16000, false},     // Hebrew
    {17000, false},     // Vietnamese
    {18000, false},     // Japanese
    {19000, false},     // Hungarian
}};

bool is_listed(hm::lang::language_index index)
{
    return index >= 0 && static_cast<std::size_t>(index) < blocks.size();
}

std::wstring load(string_id id)
{
    return hm::res::load_string(static_cast<std::uint16_t>(id));
}

const wchar_t untranslated[] = L"#";

}  // namespace

bool is_translated(hm::lang::language_index index)
{
    return is_listed(index) && blocks[index].translated;
}

std::wstring localized_string(string_id id)
{
    auto index = hm::lang::settings::instance().index;
    // Partly translated blocks would mix two languages in one dialog, so
    // their languages read English throughout.
    if (!is_translated(index))
        index = hm::lang::english;
    if (index == hm::lang::french)
        return load(id);

    auto text = load(id + blocks[index].offset);
    if (text != untranslated)
        return text;
    if (index != hm::lang::english) {
        text = load(id + blocks[hm::lang::english].offset);
        if (text != untranslated)
            return text;
    }
    return load(id);
}

}  // namespace uninstall
