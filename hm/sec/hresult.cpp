/*
 * Turns a zero result from a Win32 call into a thrown HRESULT.
 */
#include "hm/sec/hresult.hpp"

namespace hm::sec {

BOOL true_or_throw(BOOL result) {
    if (!result)
        throw static_cast<long>(HRESULT_FROM_WIN32(GetLastError()));
    return TRUE;
}

}  // namespace hm::sec
