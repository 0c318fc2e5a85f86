/*
 * Provides test keys under HKEY_LOCAL_MACHINE through a name generator, a key object and value
 * writers. The key object creates its key up front and deletes it with its whole tree when
 * destroyed. Each value write opens the key afresh by name and view. Writes go through
 * NtSetValueKey, looked up once in ntdll, so the stored bytes are exactly those given.
 */
#include "support/registry_fixture.hpp"

#include "hm/error.hpp"

#include <winternl.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <utility>

namespace hm_test {
namespace {

std::atomic<unsigned> counter{0};

using nt_set_value_key_function = NTSTATUS(NTAPI*)(HANDLE key, UNICODE_STRING* value_name, ULONG title_index,
                                                   ULONG type, void* data, ULONG size_bytes);

// The lookup runs on first use and is kept in a function-local static; if it throws, the static
// stays unset and the next call tries again.
nt_set_value_key_function nt_set_value_key() {
    static const auto function = [] {
        const FARPROC address = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetValueKey");
        if (!address)
            throw std::runtime_error("ntdll has no NtSetValueKey");
        // Through void(*)(), the one function type that converts to any other without a warning.
        return reinterpret_cast<nt_set_value_key_function>(reinterpret_cast<void (*)()>(address));
    }();
    return function;
}

class open_key {
public:
    open_key(const std::wstring& name, REGSAM access) {
        const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, access, &handle);
        if (status != ERROR_SUCCESS)
            hm::throw_system_error(status);
    }
    open_key(const open_key&) = delete;
    open_key& operator=(const open_key&) = delete;
    ~open_key() { RegCloseKey(handle); }

    HKEY handle = nullptr;
};

}  // namespace

std::wstring unique_registry_key_name() {
    // Process id, a per-process counter and the tick count together keep names apart across
    // concurrent test programs and across repeated fixtures in one program.
    return L"Software\\Harkmoor-tests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount());
}

registry_key::registry_key(std::wstring name, REGSAM view) : name_(std::move(name)), view_(view) {
    HKEY handle = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, name_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS | view_, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS)
        hm::throw_system_error(status);
    // The key is only created here; every later use opens it again by name in the same view.
    RegCloseKey(handle);
}

registry_key::~registry_key() {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, name_.c_str(), 0, KEY_ALL_ACCESS | view_, &handle) != ERROR_SUCCESS)
        return;
    // With a null sub-key this empties the key of its sub-keys and values but leaves the key
    // itself, which the next call deletes in the same view.
    RegDeleteTreeW(handle, nullptr);
    RegCloseKey(handle);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, name_.c_str(), view_, 0);
}

void registry_key::set_string(const std::wstring& value_name, const std::wstring& text, DWORD type) {
    // The byte count includes the NUL: "ab" gives (2 + 1) * 2 = 6 bytes.
    set_raw(value_name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

void registry_key::set_dword(const std::wstring& value_name, DWORD number) {
    set_raw(value_name, REG_DWORD, &number, sizeof number);
}

void registry_key::set_raw(const std::wstring& value_name, DWORD type, const void* data, std::size_t size_bytes) {
    // UNICODE_STRING lengths are 16-bit byte counts, so a name may have at most 32767 UTF-16
    // units; the data size must fit the ULONG parameter.
    if (value_name.size() * sizeof(wchar_t) > std::numeric_limits<USHORT>::max() ||
        size_bytes > std::numeric_limits<ULONG>::max())
        throw std::length_error("registry value too long");
    const open_key key(name_, KEY_SET_VALUE | view_);
    UNICODE_STRING nt_name;
    // Both lengths are in bytes and exclude a terminating NUL, which the native call does not
    // need.
    nt_name.Length = nt_name.MaximumLength = static_cast<USHORT>(value_name.size() * sizeof(wchar_t));
    nt_name.Buffer = const_cast<wchar_t*>(value_name.c_str());
    const NTSTATUS status = nt_set_value_key()(key.handle, &nt_name, 0, type, const_cast<void*>(data),
                                               static_cast<ULONG>(size_bytes));
    // Any negative NTSTATUS is a failure, the same test as NT_SUCCESS, so warnings throw too.
    if (status < 0)
        throw std::runtime_error("NtSetValueKey failed with NTSTATUS " + std::to_string(static_cast<unsigned long>(status)));
}

bool registry_key_exists(const std::wstring& name, REGSAM view) {
    HKEY handle = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ | view, &handle);
    // Only a missing key means false; access denied or any other error throws.
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    if (status != ERROR_SUCCESS)
        hm::throw_system_error(status);
    RegCloseKey(handle);
    return true;
}

}  // namespace hm_test
