#include "hm/product.hpp"

#include "hm/error.hpp"
#include "hm/fs/exists.hpp"
#include "hm/fs/fully_qualified.hpp"
#include "hm/reg/key.hpp"
#include "hm/reg/read.hpp"

#include <algorithm>
#include <iterator>

namespace hm {

product_code current_product = 0;

namespace {

// Each row covers the codes after the previous row's `last` up to its own;
// a null name marks codes that name no product.
struct catalogue_row {
    product_code last;
    const wchar_t* name;
};

constexpr catalogue_row catalogue[] = {
    {0x0000, nullptr},
    {0x0100, L"Calvoris 2"},
    {0x0101, L"Calvoris"},
    {0x0102, L"Calvoris 2"},
    {0x0103, L"Calvoris 3"},
    {0x0204, nullptr},
    {0x0205, L"Dernwick 5"},
    {0x0206, L"Dernwick 6"},
    {0x0305, nullptr},
    {0x0306, L"Brelvane 6"},
    {0x0307, L"Brelvane 7"},
    {0x0405, L"Fenlowe 7"},
    {0x0406, L"Fenlowe 6"},
    {0x0502, L"Fenlowe 7"},
    {0x0503, nullptr},
    {0x0504, L"Gorvath 4"},
    {0x0505, L"Gorvath 5"},
    {UINT32_MAX, L"Hestrel"},
};

}  // namespace

std::wstring product_name(product_code code) {
    const auto row = std::lower_bound(std::begin(catalogue), std::end(catalogue), code,
                                      [](const catalogue_row& r, product_code c) { return r.last < c; });
    if (!row->name)
        throw_logic_error();
    return row->name;
}

boost::filesystem::path product_install_path(product_code code) {
    try {
        const reg::key maker = reg::open_local_machine(L"Software\\Harkmoor");
        if (!maker)
            return {};
        std::wstring text;
        if (!reg::read_string(maker, text, product_name(code) + L" Path"))
            return {};
        // Taken as stored: the installer records a full path, never a reference
        // to expand. Anything else would be looked for in the current folder,
        // and the uninstaller runs what it finds there with its own rights.
        if (!fs::is_fully_qualified(text))
            return {};
        boost::filesystem::path path(text);
        if (fs::exists_nothrow(path))
            return path;
    } catch (const std::exception&) {
        // Callers take an empty path to mean "not found"; why it was not found is of no use to them.
    }
    return {};
}

}  // namespace hm
