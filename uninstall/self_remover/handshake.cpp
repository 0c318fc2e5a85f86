#include "uninstall/self_remover/handshake.hpp"

#include "uninstall/scoped_handle.hpp"

#include <cstring>

namespace uninstall::self_remover {

const wchar_t release_event_name[] = L"HmDelExeEvent";

bool take_record(const wchar_t* mapping_name, self_removal_record& record) {
    const scoped_handle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, mapping_name));
    if (!mapping)
        return false;
    const void* const view = MapViewOfFile(mapping.handle(), FILE_MAP_READ, 0, 0, 0);
    if (!view)
        return false;
    std::memcpy(&record, view, sizeof record);
    UnmapViewOfFile(view);
    record.exe_path[self_removal_record::path_capacity - 1] = L'\0';
    return true;
}

void release_uninstaller() {
    const scoped_handle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, release_event_name));
    if (event)
        SetEvent(event.handle());
}

}  // namespace uninstall::self_remover
