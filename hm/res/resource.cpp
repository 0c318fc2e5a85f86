/*
 * Looks a resource up in the UI language's module, falling back to the executable, and returns its
 * loaded bytes as a pointer and a size; resource_stream wraps those bytes in a read-only stream
 * without copying them.
 */
#include "hm/res/resource.hpp"

#include "hm/lang/settings.hpp"

#include <windows.h>

namespace hm {
namespace res {

resource_view find_resource(const wchar_t* name, const wchar_t* type, bool exe_only) {
    const HMODULE executable = GetModuleHandleW(nullptr);
    HMODULE module = exe_only ? executable : lang::resource_module();
    HRSRC found = FindResourceW(module, name, type);
    // The second search runs only when the first was in another module, so with exe_only the
    // executable is searched once.
    if (!found && module != executable) {
        module = executable;
        found = FindResourceW(module, name, type);
    }
    if (!found)
        return {nullptr, 0};
    const HGLOBAL loaded = LoadResource(module, found);
    if (!loaded)
        return {nullptr, 0};
    const DWORD size = SizeofResource(module, found);
    if (size == 0)
        return {nullptr, 0};
    // Resource data stays mapped with its module: nothing to unlock or free.
    const void* const data = LockResource(loaded);
    if (!data)
        return {nullptr, 0};
    return {data, size};
}

imemstream resource_stream(const wchar_t* type, const wchar_t* name) {
    // The arguments change order here: find_resource takes the name first.
    const resource_view view = find_resource(name, type, false);
    if (!view.data)
        return imemstream();
    return imemstream(static_cast<const char*>(view.data), view.size, std::ios_base::in);
}

}  // namespace res
}  // namespace hm
