#include "hm/sec/private_descriptor.hpp"

namespace hm::sec {

namespace {

// Files and folders created inside take the entries too.
constexpr BYTE passed_on = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

}  // namespace

private_descriptor::private_descriptor()
    : system_(sid_kind::local_system),
      administrators_(sid_kind::administrators),
      dacl_({{system_, FILE_ALL_ACCESS, passed_on}, {administrators_, FILE_ALL_ACCESS, passed_on}}) {
    sd_.set_dacl(dacl_.get());
    // Without the protection a folder would also take its parent's entries;
    // those of the system's temporary folder let every user create files
    // and folders in it.
    sd_.protect_dacl();
}

}  // namespace hm::sec
