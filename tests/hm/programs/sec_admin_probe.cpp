// Answers, by its exit code, what hm::sec::is_administrator says in this
// process, by either of its ways: 100, plus 1 when the first way says
// administrator, plus 2 when the access-check way does, plus 4 when a check
// left the thread impersonating.

#include "hm/sec/advapi32.hpp"
#include "hm/sec/is_administrator.hpp"
#include "support/advapi32_fakes.hpp"

#include <windows.h>

namespace {

bool thread_is_impersonating() {
    HANDLE token = nullptr;
    if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
        CloseHandle(token);
        return true;
    }
    return GetLastError() != ERROR_NO_TOKEN;
}

}  // namespace

int wmain() {
    int code = 100;
    if (hm::sec::is_administrator())
        code |= 1;
    {
        const hm_test::replaced_export unavailable(hm::sec::advapi32().check_token_membership,
                                                   hm_test::check_token_membership_failing);
        if (hm::sec::is_administrator())
            code |= 2;
    }
    if (thread_is_impersonating())
        code |= 4;
    return code;
}
