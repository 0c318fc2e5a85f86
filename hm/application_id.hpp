// The application id: the name that the programs of one application share,
// and on which their application mutex and instance-count semaphore are named.
#pragma once

#include <string>

namespace hm {

// Empty until application start-up stores the id through this reference;
// unchanged afterwards.
std::wstring& application_id();

}  // namespace hm
