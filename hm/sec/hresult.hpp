// This namespace's error convention: a failure travels as an HRESULT thrown
// as a `long`, which callers that must not fail catch instead of std::exception.
#pragma once

#include <windows.h>

namespace hm::sec {

constexpr long e_outofmemory = static_cast<long>(0x8007000E);
constexpr long e_invalidarg = static_cast<long>(0x80070057);
constexpr long e_unexpected = static_cast<long>(0x8000FFFF);
constexpr long e_notimpl = static_cast<long>(0x80004001);

// TRUE for a non-zero result of a security call; zero throws
// (long)HRESULT_FROM_WIN32(GetLastError()).
BOOL true_or_throw(BOOL result);

}  // namespace hm::sec
