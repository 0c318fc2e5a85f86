/*
 * Decides whether two paths name one place. It tries exact text first, then the file system's own
 * identity test, and only when that test reports an error does it compare the normalised absolute
 * forms, element by element, through iequal's case-blind text comparison.
 */
#include "hm/fs/same_location.hpp"

#include "hm/fs/normalize.hpp"

#include <windows.h>
#include <shlwapi.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <climits>

namespace hm::fs {

bool iequal(const boost::filesystem::path& a, const boost::filesystem::path& b) {
    const auto& x = a.native();
    const auto& y = b.native();
    if (x.size() != y.size())
        return false;
    // No file system has an element that long; exact text rather than a cut
    // character count.
    if (x.size() > static_cast<std::size_t>(INT_MAX))
        return x == y;
    return StrIsIntlEqualW(FALSE, x.c_str(), y.c_str(), static_cast<int>(x.size())) != FALSE;
}

bool same_location(const boost::filesystem::path& a, const boost::filesystem::path& b) {
    if (a.compare(b) == 0)
        return true;
    boost::system::error_code error;
    const bool same = boost::filesystem::equivalent(a, b, error);
    if (!error)
        return same;
    const auto absolute_a = absolute_path(a);
    const auto absolute_b = absolute_path(b);
    // The four-iterator form also demands equal element counts, so C:\a and C:\a\b differ even
    // though one is a prefix of the other.
    return std::equal(absolute_a.begin(), absolute_a.end(), absolute_b.begin(), absolute_b.end(), iequal);
}

}  // namespace hm::fs
