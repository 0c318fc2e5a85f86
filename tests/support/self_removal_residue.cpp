/*
 * Finds entries whose names start with "hm-", in any case, in the system's temporary folder and in
 * a given one. A snapshot taken at construction lets later calls report only the entries that have
 * appeared since.
 */
#include "support/self_removal_residue.hpp"

#include "hm/fs/temp_path.hpp"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>

namespace hm_test {
namespace {

namespace fs = boost::filesystem;

std::vector<fs::path> both_folders(const fs::path& user_temp) {
    std::vector<fs::path> entries = self_removal_entries(hm::fs::system_temp_dir());
    const std::vector<fs::path> user = self_removal_entries(user_temp);
    entries.insert(entries.end(), user.begin(), user.end());
    return entries;
}

}  // namespace

std::vector<fs::path> self_removal_entries(const fs::path& folder) {
    std::vector<fs::path> found;
    boost::system::error_code ec;
    // An error opening or advancing the iterator ends the loop quietly, returning what was found
    // so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (boost::algorithm::istarts_with(it->path().filename().wstring(), L"hm-"))
            found.push_back(it->path());
    return found;
}

self_removal_residue::self_removal_residue(const fs::path& user_temp)
    : user_temp_(user_temp), before_(both_folders(user_temp)) {}

std::vector<fs::path> self_removal_residue::entries() const {
    std::vector<fs::path> left = both_folders(user_temp_);
    // Entries are compared with the snapshot as whole paths, so one deleted and made again under
    // the same name counts as old.
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const fs::path& entry) {
                                  return std::find(before_.begin(), before_.end(), entry) != before_.end();
                              }),
               left.end());
    return left;
}

}  // namespace hm_test
