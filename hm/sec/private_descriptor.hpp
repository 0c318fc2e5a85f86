// The security of what an elevated program keeps to itself: full control for
// SYSTEM and Administrators and for nobody else, passed on to everything
// created inside a folder that has it, and nothing taken from the parent.
#pragma once

#include "hm/sec/acl.hpp"
#include "hm/sec/security_descriptor.hpp"
#include "hm/sec/sid.hpp"

#include <windows.h>

namespace hm::sec {

class private_descriptor {
public:
    // Failures are thrown as a long HRESULT.
    private_descriptor();
    private_descriptor(const private_descriptor&) = delete;
    private_descriptor& operator=(const private_descriptor&) = delete;

    PSECURITY_DESCRIPTOR get() const { return sd_.get(); }

private:
    // The descriptor only points at these, so they live as long as it does.
    sid system_;
    sid administrators_;
    acl dacl_;
    security_descriptor sd_;
};

}  // namespace hm::sec
