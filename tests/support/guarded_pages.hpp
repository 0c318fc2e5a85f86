// Pages followed by one that nothing may touch, so that bytes placed at the
// very end of the accessible pages fault on the first read past their end
// instead of quietly reading whatever follows them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

namespace hm_test {

class guarded_pages {
public:
    // `pages` readable and writable pages, then the guard page.
    explicit guarded_pages(std::size_t pages = 1);
    guarded_pages(const guarded_pages&) = delete;
    guarded_pages& operator=(const guarded_pages&) = delete;
    ~guarded_pages();

    BYTE* begin() const { return base_; }
    std::size_t size() const { return size_; }

    // Copies the bytes so that their last one is the last accessible byte;
    // answers where they start.
    BYTE* place_at_end(const std::vector<char>& bytes);

    // Gives the accessible pages another protection (PAGE_READONLY, as a
    // module's resources have).
    void protect(DWORD protection);

    // The guard page is still PAGE_NOACCESS: nothing changed its protection
    // on the way to writing into it.
    bool guard_intact() const;

private:
    BYTE* base_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace hm_test
