// Registry keys that tests write under HKEY_LOCAL_MACHINE, in the 32-bit view
// that the product and the uninstaller use, removed with everything in them
// when the test ends.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace hm_test {

// A key name that no other fixture uses: "Software\Harkmoor-tests\<unique>".
std::wstring unique_registry_key_name();

// HKLM\<name> in `view`, created when missing, deleted with its sub-keys and
// values at the end (quietly, when the code under test deleted it already).
// Keys that several test programs share, "Software\Harkmoor" and the product's
// Uninstall key, need a RESOURCE_LOCK in the test's .cmake file
// ("hklm_harkmoor", "hklm_uninstall_key").
class registry_key {
public:
    explicit registry_key(std::wstring name, REGSAM view = KEY_WOW64_32KEY);
    registry_key(const registry_key&) = delete;
    registry_key& operator=(const registry_key&) = delete;
    ~registry_key();

    const std::wstring& name() const { return name_; }

    // The text with its terminating NUL.
    void set_string(const std::wstring& value_name, const std::wstring& text, DWORD type = REG_SZ);
    void set_dword(const std::wstring& value_name, DWORD number);
    // Exactly these bytes: RegSetValueExW adds a NUL to a text stored without
    // one under Wine, so this goes to NtSetValueKey, which stores what it gets.
    void set_raw(const std::wstring& value_name, DWORD type, const void* data, std::size_t size_bytes);

private:
    std::wstring name_;
    REGSAM view_;
};

bool registry_key_exists(const std::wstring& name, REGSAM view = KEY_WOW64_32KEY);

}  // namespace hm_test
