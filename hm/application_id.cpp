/*
 * Keeps the id in a function-local static, empty on first use.
 */
#include "hm/application_id.hpp"

namespace hm {

std::wstring& application_id() {
    static std::wstring id;
    return id;
}

}  // namespace hm
