// A module made in memory with one resource whose bytes end where a guard
// page begins: FindResourceW, LoadResource and LockResource hand the
// resource out as from a loaded module, and a read or write past its end
// faults, where in a real module it would reach the next resource.
#pragma once

#include "support/guarded_pages.hpp"

#include <windows.h>

#include <vector>

namespace hm_test {

class guarded_resource {
public:
    // The resource (type, name) in the neutral language, the type an
    // integer one such as RT_DIALOG; its bytes lie in read-only pages, as a
    // module's resources do.
    guarded_resource(const wchar_t* type, WORD name, const std::vector<char>& bytes);

    HMODULE module() const { return reinterpret_cast<HMODULE>(pages.begin()); }
    const BYTE* bytes() const { return bytes_; }
    bool guard_intact() const { return pages.guard_intact(); }

private:
    guarded_pages pages;
    const BYTE* bytes_;
};

}  // namespace hm_test
