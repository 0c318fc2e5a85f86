// An absolute security descriptor. It only points at the access list and
// SIDs given to it, so they must outlive every use of the descriptor.
#pragma once

#include "hm/sec/zeroed_block.hpp"

#include <windows.h>

namespace hm::sec {

class security_descriptor {
public:
    // Empty, revision SECURITY_DESCRIPTOR_REVISION; failures are thrown as a long HRESULT.
    security_descriptor();
    security_descriptor(const security_descriptor&) = delete;
    security_descriptor& operator=(const security_descriptor&) = delete;

    PSECURITY_DESCRIPTOR get() const { return block_.get(); }

    // Present and not defaulted. TRUE or a thrown HRESULT, like the three below.
    BOOL set_dacl(PACL acl);
    BOOL set_group(PSID sid);
    BOOL set_owner(PSID sid);

    // The access list stands alone: an object created with this descriptor
    // takes no entries from its parent (SE_DACL_PROTECTED). TRUE or a
    // thrown HRESULT.
    BOOL protect_dacl();

private:
    zeroed_block block_;
};

}  // namespace hm::sec
