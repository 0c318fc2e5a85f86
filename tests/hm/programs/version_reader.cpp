// Answers the display names of version blocks of its own resources
// (version_reader.rc) for one product and UI language. One process per case:
// a process takes its "SpecialBuild" decision once. Arguments: the record
// file, the product code (hexadecimal), the language index, then block ids,
// 0 standing for the executable's own block read through of_module().
// Records "display_name.<n>" for the n-th block given.

#include "hm/lang/settings.hpp"
#include "hm/product.hpp"
#include "hm/res/resource.hpp"
#include "hm/version_info.hpp"
#include "support/helper_program.hpp"
#include "support/record.hpp"

#include <windows.h>

#include <string>

namespace {

hm::version_info block(int id) {
    if (id == 0)
        return hm::version_info::of_module();
    const hm::res::resource_view view = hm::res::find_resource(MAKEINTRESOURCEW(id), RT_VERSION, true);
    return hm::version_info({}, view.data, view.size);
}

}  // namespace

int wmain() {
    const auto arguments = hm_test::program_arguments();
    if (arguments.size() < 4)
        return 2;
    hm::current_product = std::stoul(arguments[1], nullptr, 16);
    hm::lang::set_language(std::stoi(arguments[2]));
    hm_test::record names;
    for (std::size_t i = 3; i < arguments.size(); ++i)
        names["display_name." + std::to_string(i - 3)] = hm_test::utf8(block(std::stoi(arguments[i])).display_name());
    hm_test::write_record(arguments[0], names);
    return 0;
}
