// A self-removal record in a file mapping of the test's own, as an
// uninstaller publishes it, for as long as the object lives.
#pragma once

#include "support/handle.hpp"
#include "uninstall/self_removal_record.hpp"

#include <string>

namespace hm_test {

class published_record {
public:
    // Throws std::runtime_error when the mapping cannot be made or written.
    published_record(const std::wstring& name, const uninstall::self_removal_record& record);

    const std::wstring& name() const { return name_; }

private:
    std::wstring name_;
    unique_handle mapping_;
};

}  // namespace hm_test
