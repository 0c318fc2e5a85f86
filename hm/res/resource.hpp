// The bytes of a module's resources in place, as a view or as a read-only
// stream, looked up in the current UI language's module and then in the executable.
#pragma once

#include "hm/memstream.hpp"

#include <cstdint>

namespace hm {
namespace res {

// Loaded resource data: read-only, valid while its module stays loaded,
// never freed by the program. Both null and 0 when the resource is missing.
struct resource_view {
    const void* data;
    std::uint32_t size;
};

// Names and types are strings or MAKEINTRESOURCEW identifiers. Without
// exe_only the language module is searched first, then the executable. A
// resource that is empty or cannot be loaded counts as missing.
resource_view find_resource(const wchar_t* name, const wchar_t* type, bool exe_only);

// A stream over the resource's bytes, not copied; an empty stream, whose
// view is (null, 0), when the resource is missing. Note the order: type first.
imemstream resource_stream(const wchar_t* type, const wchar_t* name);

}  // namespace res
}  // namespace hm
