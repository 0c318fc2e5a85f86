// Whether this process runs with administrator rights, the condition for
// running the uninstaller at all.
#pragma once

namespace hm::sec {

// Asks CheckTokenMembership about BUILTIN\Administrators; where that cannot
// answer, an access check against a descriptor that grants only
// Administrators. Never throws: every failure is false. Impersonation is
// reverted and the token closed before it returns.
bool is_administrator() noexcept;

}  // namespace hm::sec
