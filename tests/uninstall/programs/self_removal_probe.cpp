// Stands in for the self-removal program: the host programs of the
// self-removal tests carry it, compressed, as their resource 260/131. The
// uninstaller fixes its command line, so it takes its orders from the
// environment it inherits:
//   HM_PROBE_RECORD  file to record what it found into: "command_line",
//                    "current_directory", "module_path", "mapping_found",
//                    and from the record's bytes at their fixed offsets
//                    "process_id" (of the process that the inherited handle
//                    names, 0 for none), "exe_path", "exe_path_terminated",
//                    "dir_levels"
//   HM_PROBE_ENDING  "release" (or unset): records, sets "HmDelExeEvent" and
//                    ends; "die": records and ends without setting it
// It takes the mapping name as the self-removal program does: everything
// after its own quoted path and the blanks that follow it.

#include "support/record.hpp"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

namespace {

std::wstring environment(const wchar_t* name) {
    wchar_t value[4096] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
    return length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

std::wstring mapping_name_of(const std::wstring& command_line) {
    const auto closing_quote = command_line.find(L'"', 1);
    if (command_line.empty() || command_line[0] != L'"' || closing_quote == std::wstring::npos)
        return {};
    const auto name = command_line.find_first_not_of(L' ', closing_quote + 1);
    return name == std::wstring::npos ? std::wstring() : command_line.substr(name);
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

    const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, mapping_name_of(command_line).c_str());
    const auto* bytes = mapping ? static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))
                                : nullptr;
    found["mapping_found"] = bytes ? "1" : "0";
    if (bytes) {
        std::int32_t process = 0;
        std::memcpy(&process, bytes, sizeof process);
        const HANDLE inherited = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(process));
        found["process_id"] = std::to_string(GetProcessId(inherited));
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
    if (mapping)
        CloseHandle(mapping);
    hm_test::write_record(environment(L"HM_PROBE_RECORD"), found);

    if (environment(L"HM_PROBE_ENDING") != L"die") {
        const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"HmDelExeEvent");
        if (!event)
            return 3;
        SetEvent(event);
        CloseHandle(event);
    }
    return 0;
}
