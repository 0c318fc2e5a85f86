#include "uninstall/uninstaller.hpp"

#include "hm/bzip2.hpp"
#include "hm/error.hpp"
#include "hm/fs/module_path.hpp"
#include "hm/fs/temp_path.hpp"
#include "hm/memstream.hpp"
#include "hm/res/resource.hpp"
#include "uninstall/inherited_handles.hpp"
#include "uninstall/name_draws.hpp"
#include "uninstall/private_folder.hpp"
#include "uninstall/scoped_handle.hpp"
#include "uninstall/self_removal_arguments.hpp"
#include "uninstall/self_removal_record.hpp"
#include "uninstall/temp_program.hpp"

#include <windows.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>

namespace uninstall {
namespace {

const wchar_t* const program_resource_type = MAKEINTRESOURCEW(260);
const wchar_t* const program_resource_name = MAKEINTRESOURCEW(131);

// The program runs from a folder of its own in the system's temporary
// folder: the user's %TEMP%, and every folder above it, is the user's to
// redirect between the writing and the start, and a folder that the user can
// write to would also lend the program its DLLs.
const wchar_t folder_name_model[] = L"hm-%%%%%%%%";
const wchar_t program_name_model[] = L"hm-%%%%%.tmp";

// The self-removal program, unpacked into memory; nothing when the resource
// is missing or does not unpack.
std::optional<hm::memstream> unpack_program() {
    try {
        hm::imemstream resource = hm::res::resource_stream(program_resource_type, program_resource_name);
        const auto packed = resource.rdbuf()->view();
        if (packed.size == 0)
            hm::throw_logic_error();
        return hm::bzip2_decompress(packed.data, packed.size);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// False when the own path does not fit: a path cut short would name another
// file, which the self-removal program would then delete.
bool fill_record(self_removal_record& record, std::int32_t dir_levels) {
    const std::wstring own_path = hm::fs::module_path().wstring();
    if (own_path.size() >= self_removal_record::path_capacity)
        return false;
    own_path.copy(record.exe_path, own_path.size());
    record.dir_levels = dir_levels;
    // Inherited by the self-removal program under the same value, so that
    // it can wait for this process to end. Released by that end.
    const HANDLE self = OpenProcess(PROCESS_ALL_ACCESS, TRUE, GetCurrentProcessId());
    if (!self)
        return false;
    record.set_process_handle(self);
    return true;
}

// Handles that only the self-removal program inherits, and only through the
// list that names them when it starts: nothing that another program of the
// session could find by a name, and so take first, hold or rewrite.
SECURITY_ATTRIBUTES inheritable() {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

// The record in a mapping of its own, which lives while the handle does; an
// empty handle when the mapping cannot be made or written.
scoped_handle publish(const self_removal_record& record) {
    SECURITY_ATTRIBUTES attributes = inheritable();
    scoped_handle mapping(
        CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, sizeof record, nullptr));
    if (!mapping)
        return {};
    void* const view = MapViewOfFile(mapping.handle(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view)
        return {};
    std::memcpy(view, &record, sizeof record);
    FlushViewOfFile(view, 0);
    UnmapViewOfFile(view);
    return mapping;
}

// Set by the self-removal program once it holds its copy of the record.
scoped_handle create_release_event() {
    SECURITY_ATTRIBUTES attributes = inheritable();
    return scoped_handle(CreateEventW(&attributes, TRUE, FALSE, nullptr));
}

// The current directory of the program and of the command processor that it
// starts. Both run elevated, and the system searches a process's current
// directory for what it runs and loads by a bare name, so it must be one that
// no standard user can write to; and one that the removal never needs to
// delete, since a process holds its current directory. The system folder is
// both.
boost::filesystem::path system_folder() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0)
        hm::throw_system_error(static_cast<int>(GetLastError()));
    if (length >= MAX_PATH)
        hm::throw_system_error(ERROR_BUFFER_OVERFLOW);
    return boost::filesystem::path(folder, folder + length);
}

// Writes the program into a private folder, starts it and waits until it has
// taken over. Everything made is removed again unless the program took over.
bool start_self_removal(const self_removal_record& record, const hm::memstream& unpacked) {
    const boost::filesystem::path system_temp = hm::fs::system_temp_dir();
    const boost::filesystem::path current_directory = system_folder();
    name_draws names;
    private_folder folder(system_temp, folder_name_model, names);
    const auto bytes = unpacked.rdbuf()->view();
    temp_program program(bytes.data, bytes.size, folder.path(), program_name_model, names);

    const scoped_handle mapping = publish(record);
    if (!mapping)
        return false;
    const scoped_handle event = create_release_event();
    if (!event)
        return false;

    const inherited_handles inherited({record.process_handle(), mapping.handle(), event.handle()});
    std::wstring command_line = L"\"" + program.path().wstring() + L"\" " +
                                format_self_removal_arguments({mapping.handle(), event.handle()});
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = inherited.list();
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                   NORMAL_PRIORITY_CLASS | EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                   current_directory.c_str(), &startup.StartupInfo, &started);
    program.release();
    if (!ok)
        return false;
    CloseHandle(started.hThread);
    const scoped_handle self_remover(started.hProcess);

    // A program that ends without setting the event (it failed to take over)
    // must not leave this process waiting for ever. The event comes first:
    // when both are signalled, the wait answers the lower index.
    const HANDLE awaited[] = {event.handle(), self_remover.handle()};
    if (WaitForMultipleObjects(2, awaited, FALSE, INFINITE) != WAIT_OBJECT_0)
        return false;
    // From here on the program deletes its file and folder itself.
    program.keep();
    folder.keep();
    return true;
}

}  // namespace

bool uninstaller::remove_self() {
    // What can refuse without writing anything comes first.
    self_removal_record record{};
    if (!fill_record(record, dir_levels))
        return false;
    const std::optional<hm::memstream> unpacked = unpack_program();
    if (!unpacked)
        return false;
    try {
        return start_self_removal(record, *unpacked);
    } catch (const std::exception&) {
        return false;
    } catch (long) {
        // The folder's access list could not be built (hm::sec's convention).
        return false;
    }
}

}  // namespace uninstall
