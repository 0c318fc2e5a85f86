#include "uninstall/self_remover/handle_checks.hpp"

#include <winternl.h>

#include <string_view>

namespace uninstall::self_remover {
namespace {

// The system's name of a handle's kind of object, from NtQueryObject, which
// ntdll exports since the first Windows NT. Looked up rather than imported:
// the program imports nothing but kernel32, shlwapi and user32.
std::wstring_view type_name(HANDLE handle, void* buffer, ULONG size) {
    static const auto query = reinterpret_cast<decltype(&NtQueryObject)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    ULONG returned = 0;
    if (!query || !NT_SUCCESS(query(handle, ObjectTypeInformation, buffer, size, &returned)))
        return {};
    // The name's units follow the structure in the same buffer.
    const auto* information = static_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
    return std::wstring_view(information->TypeName.Buffer, information->TypeName.Length / sizeof(wchar_t));
}

}  // namespace

bool inherited(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

bool is_process(HANDLE handle) {
    return GetProcessId(handle) != 0;
}

bool is_event(HANDLE handle) {
    // Far more than the structure and the longest name of a kind.
    alignas(PUBLIC_OBJECT_TYPE_INFORMATION) unsigned char buffer[1024];
    return type_name(handle, buffer, sizeof buffer) == L"Event";
}

}  // namespace uninstall::self_remover
