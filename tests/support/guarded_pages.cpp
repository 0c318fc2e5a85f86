/*
 * Commits the requested pages plus one more in a single allocation and makes that last page
 * PAGE_NOACCESS. place_at_end puts data flush against it, protect changes only the accessible
 * pages, and guard_intact checks the extra page.
 */
#include "support/guarded_pages.hpp"

#include <cstring>
#include <stdexcept>
#include <system_error>

namespace hm_test {
namespace {

std::size_t page_size() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

[[noreturn]] void throw_last_error(const char* what) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

}  // namespace

// With 2 pages of 4096 bytes, size_ is 8192, the allocation is 12288 bytes and the guard starts at
// base_ + 8192. Zero pages leave only the guard page.
guarded_pages::guarded_pages(std::size_t pages) : size_(pages * page_size()) {
    base_ = static_cast<BYTE*>(VirtualAlloc(nullptr, size_ + page_size(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!base_)
        throw_last_error("VirtualAlloc");
    DWORD old;
    if (!VirtualProtect(base_ + size_, page_size(), PAGE_NOACCESS, &old)) {
        // The release is done here because the destructor does not run when the constructor
        // throws.
        VirtualFree(base_, 0, MEM_RELEASE);
        throw_last_error("VirtualProtect");
    }
}

guarded_pages::~guarded_pages() {
    VirtualFree(base_, 0, MEM_RELEASE);
}

BYTE* guarded_pages::place_at_end(const std::vector<char>& bytes) {
    if (bytes.size() > size_)
        throw std::length_error("more bytes than the guarded pages hold");
    // For example, 10 bytes with size_ 4096 start at base_ + 4086. An empty vector yields base_ +
    // size_, which is the guard's first byte.
    BYTE* const at = base_ + size_ - bytes.size();
    if (!bytes.empty())
        std::memcpy(at, bytes.data(), bytes.size());
    return at;
}

void guarded_pages::protect(DWORD protection) {
    DWORD old;
    if (!VirtualProtect(base_, size_, protection, &old))
        throw_last_error("VirtualProtect");
}

bool guarded_pages::guard_intact() const {
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(base_ + size_, &info, sizeof(info)) == sizeof(info) && info.Protect == PAGE_NOACCESS;
}

}  // namespace hm_test
