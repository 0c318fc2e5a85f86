#include "uninstall/self_remover/handshake.hpp"

#include "uninstall/self_remover/handle_checks.hpp"
#include "uninstall/self_removal_arguments.hpp"

#include <cstring>

namespace uninstall::self_remover {
namespace {

// A view of exactly the record's size: the system refuses one larger than
// the mapping, and a handle that is no mapping at all.
const void* map_record(HANDLE mapping) {
    return MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(self_removal_record));
}

bool is_record_mapping(HANDLE handle) {
    const void* const view = map_record(handle);
    if (!view)
        return false;
    UnmapViewOfFile(view);
    return true;
}

}  // namespace

std::optional<handed_handles> take_handles(const wchar_t* arguments) {
    const std::optional<self_removal_handles> values = parse_self_removal_arguments(arguments);
    if (!values || !inherited(values->mapping) || !inherited(values->event) || !is_record_mapping(values->mapping) ||
        !is_event(values->event))
        return std::nullopt;
    return handed_handles{scoped_handle(values->mapping), scoped_handle(values->event)};
}

bool take_record(HANDLE mapping, self_removal_record& record) {
    const void* const view = map_record(mapping);
    if (!view)
        return false;
    std::memcpy(&record, view, sizeof record);
    UnmapViewOfFile(view);
    record.exe_path[self_removal_record::path_capacity - 1] = L'\0';
    return true;
}

void release_uninstaller(HANDLE event) {
    SetEvent(event);
}

}  // namespace uninstall::self_remover
