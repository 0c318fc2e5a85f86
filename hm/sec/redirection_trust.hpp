// RedirectionGuard: a process that turns it on no longer follows junctions
// and symbolic links that a non-administrator made, so that a standard user
// cannot send an elevated deletion elsewhere through a folder they may
// create. Shared by the uninstaller and its self-removal program, which
// links nothing else of the library.
#pragma once

#include <windows.h>

namespace hm::sec {

// SetProcessMitigationPolicy's shape. The programs target Windows 7, whose
// kernel32 has no such export, so it is looked up rather than imported: an
// import would stop them from starting there.
using set_mitigation_policy_function = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY policy, PVOID buffer,
                                                     SIZE_T size);

// kernel32's SetProcessMitigationPolicy; null before Windows 8.
set_mitigation_policy_function find_set_mitigation_policy() noexcept;

// Asks `set_policy` to enforce redirection trust for this process, and only
// that. True when it accepted. False, and nothing else, when there is no such
// function or it refused: Windows before 10 22H2 answers
// ERROR_INVALID_PARAMETER, and a program there goes on as it always did.
// Shows nothing and never throws.
bool enforce_redirection_trust(set_mitigation_policy_function set_policy) noexcept;

// The same through the system's function; the first thing a program that
// runs elevated does, before any file is opened.
bool enforce_redirection_trust() noexcept;

}  // namespace hm::sec
