/*
 * Starts helper programs, optionally under a token with Administrators disabled, and waits for
 * them. The constructor turns the program name into one CreateProcessW accepts and builds the
 * command line and any environment block. It picks CreateProcessAsUserW when a restricted token
 * exists and otherwise CreateProcessW. A child_process keeps only the process handle and its main
 * thread id; its destructor terminates a child still running. named_event and inheritable_copy
 * supply the objects that a helper opens or inherits to signal back.
 */
#include "support/process.hpp"

#include "support/record.hpp"

#include <boost/algorithm/string/predicate.hpp>

#include <cwchar>
#include <stdexcept>
#include <vector>

namespace hm_test {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed with error " + std::to_string(GetLastError()));
}

// Duplicates this process's token with Administrators deny-only and all privileges but
// change-notify removed.
unique_handle token_without_administrators() {
    unique_handle own;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY, own.out()))
        fail("OpenProcessToken");
    SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0,
                                  0, 0, 0, &administrators))
        fail("AllocateAndInitializeSid");
    // Listed among the SIDs to disable with attributes 0, so the group stays in the token for deny
    // only.
    SID_AND_ATTRIBUTES disabled = {administrators, 0};
    unique_handle restricted;
    const BOOL made = CreateRestrictedToken(own.get(), DISABLE_MAX_PRIVILEGE, 1, &disabled, 0, nullptr, 0, nullptr,
                                            restricted.out());
    // Saved before FreeSid, which may overwrite the last error that fail() reports.
    const DWORD error = GetLastError();
    FreeSid(administrators);
    if (!made) {
        SetLastError(error);
        fail("CreateRestrictedToken");
    }
    return restricted;
}

// Wine names a program outside every drive (the test programs' own folder)
// "unix\..." without the "\\?\" that makes it absolute; CreateProcessW takes
// the name only with that prefix.
std::wstring startable_name(const boost::filesystem::path& program) {
    const std::wstring name = program.wstring();
    return name.compare(0, 5, L"unix\\") == 0 ? L"\\\\?\\" + name : name;
}

// This process's environment with `overrides` replacing or adding
// variables, as the double-NUL-terminated block that CreateProcessW takes;
// empty when there is nothing to override, so that the child inherits.
std::vector<wchar_t> environment_block(const environment_overrides& overrides) {
    std::vector<wchar_t> block;
    if (overrides.empty())
        return block;
    // Case-insensitive and including "=", so an override of "Path" replaces "PATH=..." but not
    // "PATHEXT=...".
    const auto is_overridden = [&](const std::wstring& entry) {
        for (const auto& [name, value] : overrides)
            if (boost::algorithm::istarts_with(entry, name + L"="))
                return true;
        return false;
    };
    const auto append = [&](const std::wstring& entry) {
        block.insert(block.end(), entry.begin(), entry.end());
        block.push_back(L'\0');
    };
    if (wchar_t* const own = GetEnvironmentStringsW()) {
        // Walks the environment block: each string ends with its own NUL, and an empty string ends
        // the block.
        for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1)
            if (!is_overridden(entry))
                append(entry);
        FreeEnvironmentStringsW(own);
    }
    for (const auto& [name, value] : overrides)
        append(name + L"=" + value);
    // The second NUL after the last entry ends the block.
    block.push_back(L'\0');
    return block;
}

}  // namespace

child_process::child_process(const boost::filesystem::path& program, const std::wstring& arguments,
                             rights access, const environment_overrides& environment, handles inheritance) {
    const std::wstring name = startable_name(program);
    const std::wstring text = L"\"" + name + L"\" " + arguments;
    // A writable copy, because CreateProcessW may change the command-line buffer it is given.
    std::vector<wchar_t> command_line(text.begin(), text.end());
    command_line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::vector<wchar_t> environment_data = environment_block(environment);
    void* const environment_arg = environment_data.empty() ? nullptr : environment_data.data();
    // Required because the block holds wchar_t strings.
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT;
    const BOOL inherit = inheritance == handles::inherited;
    // Held until the error is read: closing it may change the last error.
    const unique_handle token =
        access == rights::without_administrators ? token_without_administrators() : unique_handle();
    const BOOL started =
        token ? CreateProcessAsUserW(token.get(), name.c_str(), command_line.data(), nullptr, nullptr, inherit, flags,
                                     environment_arg, nullptr, &startup, &info)
              : CreateProcessW(name.c_str(), command_line.data(), nullptr, nullptr, inherit, flags, environment_arg,
                               nullptr, &startup, &info);
    if (!started) {
        const DWORD error = GetLastError();
        throw std::runtime_error("starting \"" + utf8(name) + "\" failed with error " + std::to_string(error));
    }
    // Only the process handle is needed; the thread id is kept for finding the child's windows.
    CloseHandle(info.hThread);
    process_ = unique_handle(info.hProcess);
    main_thread_id_ = info.dwThreadId;
}

child_process::~child_process() {
    // A zero timeout only tests whether the child has already ended.
    if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 1);
        // Waits so that the terminated child is gone before the next test runs.
        WaitForSingleObject(process_.get(), default_timeout_ms);
    }
}

DWORD child_process::wait(DWORD timeout_ms) {
    // A failed wait throws the same message as a timeout.
    if (WaitForSingleObject(process_.get(), timeout_ms) != WAIT_OBJECT_0)
        throw std::runtime_error("the helper program did not end in time");
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code))
        fail("GetExitCodeProcess");
    return code;
}

void child_process::wait_for(HANDLE event, DWORD timeout_ms) const {
    const HANDLE handles[] = {event, process_.get()};
    // The event comes first, so when both are signalled the event wins and the call returns.
    switch (WaitForMultipleObjects(2, handles, FALSE, timeout_ms)) {
    case WAIT_OBJECT_0:
        return;
    case WAIT_OBJECT_0 + 1:
        throw std::runtime_error("the helper program ended before it signalled");
    case WAIT_TIMEOUT:
        throw std::runtime_error("the helper program did not signal in time");
    default:
        fail("WaitForMultipleObjects");
    }
}

DWORD run_program(const boost::filesystem::path& program, const std::wstring& arguments, rights access,
                  DWORD timeout_ms) {
    // If the wait throws, the temporary's destructor terminates the child.
    return child_process(program, arguments, access).wait(timeout_ms);
}

unique_handle inheritable_copy(HANDLE object, DWORD access) {
    unique_handle copy;
    // Access 0 keeps the source's rights; any other value grants exactly that access.
    const DWORD options = access ? 0 : DUPLICATE_SAME_ACCESS;
    if (!DuplicateHandle(GetCurrentProcess(), object, GetCurrentProcess(), copy.out(), access, TRUE, options))
        fail("DuplicateHandle");
    return copy;
}

// Name example: process 1234 with purpose "ready" gives "hm-test.1234.ready"; the event starts
// unsignalled.
named_event::named_event(const std::wstring& purpose)
    : name(L"hm-test." + std::to_wstring(GetCurrentProcessId()) + L"." + purpose),
      handle(CreateEventW(nullptr, TRUE, FALSE, name.c_str())) {
    if (!handle)
        fail("CreateEventW");
}

}  // namespace hm_test
