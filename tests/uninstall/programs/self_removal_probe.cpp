// Stands in for the self-removal program: the host programs of the
// self-removal tests carry it, compressed, as their resource 260/131. The
// uninstaller fixes its command line, so it takes its orders from the
// environment it inherits:
//   HM_PROBE_RECORD  file to record what it found into: "command_line",
//                    "current_directory", "module_path", "mapping_found"
//                    (the command line names an inherited handle through
//                    which a record can be read), "event_found" (likewise
//                    for the event), and from the record's bytes at their
//                    fixed offsets "process_id" (of the process that the
//                    inherited handle names, 0 for none), "exe_path",
//                    "exe_path_terminated", "dir_levels"; and
//                    "stray_inherited", whether it inherited the handle
//                    whose value HM_PROBE_STRAY_HANDLE holds
//   HM_PROBE_ENDING  "release" (or unset): records, sets the event and ends;
//                    "die": records and ends without setting it
// It takes the handles' values as the self-removal program does: from
// everything after its own quoted path and the blanks that follow it, but
// it looks at them only as far as the tests need.

#include "support/record.hpp"
#include "uninstall/self_removal_arguments.hpp"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>

namespace {

std::wstring environment(const wchar_t* name) {
    wchar_t value[4096] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
    return length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

std::wstring arguments_of(const std::wstring& command_line) {
    const auto closing_quote = command_line.find(L'"', 1);
    if (command_line.empty() || command_line[0] != L'"' || closing_quote == std::wstring::npos)
        return {};
    const auto arguments = command_line.find_first_not_of(L' ', closing_quote + 1);
    return arguments == std::wstring::npos ? std::wstring() : command_line.substr(arguments);
}

bool inherited(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

bool stray_handle_inherited() {
    const std::wstring value = environment(L"HM_PROBE_STRAY_HANDLE");
    if (value.empty())
        return false;
    return inherited(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(value.c_str(), nullptr, 10))));
}

}  // namespace

int wmain() {
    const std::wstring command_line = GetCommandLineW();
    hm_test::record found;
    found["command_line"] = hm_test::utf8(command_line);
    wchar_t text[MAX_PATH + 1] = {};
    GetCurrentDirectoryW(MAX_PATH, text);
    found["current_directory"] = hm_test::utf8(text);
    GetModuleFileNameW(nullptr, text, MAX_PATH);
    found["module_path"] = hm_test::utf8(text);

    const std::optional<uninstall::self_removal_handles> handed =
        uninstall::parse_self_removal_arguments(arguments_of(command_line).c_str());
    const HANDLE mapping = handed && inherited(handed->mapping) ? handed->mapping : nullptr;
    const HANDLE event = handed && inherited(handed->event) ? handed->event : nullptr;
    const auto* bytes = mapping ? static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
                                : nullptr;
    found["mapping_found"] = bytes ? "1" : "0";
    found["event_found"] = event ? "1" : "0";
    found["stray_inherited"] = stray_handle_inherited() ? "1" : "0";
    if (bytes) {
        std::int32_t process = 0;
        std::memcpy(&process, bytes, sizeof process);
        const HANDLE inherited_process = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(process));
        found["process_id"] = std::to_string(GetProcessId(inherited_process));
        wchar_t path[260];
        std::memcpy(path, bytes + 4, sizeof path);
        found["exe_path_terminated"] = path[259] == L'\0' ? "1" : "0";
        path[259] = L'\0';
        found["exe_path"] = hm_test::utf8(path);
        std::int32_t levels = 0;
        std::memcpy(&levels, bytes + 0x20C, sizeof levels);
        found["dir_levels"] = std::to_string(levels);
        UnmapViewOfFile(bytes);
    }
    hm_test::write_record(environment(L"HM_PROBE_RECORD"), found);

    if (environment(L"HM_PROBE_ENDING") != L"die") {
        if (!event || !SetEvent(event))
            return 3;
    }
    return 0;
}
