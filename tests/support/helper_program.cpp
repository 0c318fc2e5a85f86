#include "support/helper_program.hpp"

#include "support/files.hpp"

#include <string>

namespace hm_test {

boost::filesystem::path helper_program(const boost::filesystem::path& name) {
    const std::wstring folder = program_dir().wstring();
    const bool outside_drives = folder.compare(0, 5, L"unix\\") == 0;
    return boost::filesystem::path(outside_drives ? L"\\\\?\\" + folder : folder) / name;
}

}  // namespace hm_test
