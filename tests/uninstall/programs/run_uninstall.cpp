// Carries out one uninstall in a process of its own, as the entry point does
// after the user confirmed: takes the application mutex, reads the install
// log named by its first argument, runs with keep_private false. Records
// "mutex_owned_before", "mutex_owned_after" and "dir_levels" into the file
// named by its second argument. For the cases that need a product path
// other than the one a test program has already looked up and kept.

#include "hm/application_id.hpp"
#include "support/helper_program.hpp"
#include "support/record.hpp"
#include "uninstall/uninstaller.hpp"

#include <string>

int wmain() {
    const auto arguments = hm_test::program_arguments();
    if (arguments.size() != 2)
        return 2;

    hm::application_id() = L"Brelvane7";
    uninstall::uninstaller& u = uninstall::uninstaller::instance();
    const bool owned_before = u.mutex.try_lock();
    u.log_path = arguments[0];
    u.log.read(u.log_path.c_str());
    const bool finished = u.run(false);

    hm_test::write_record(arguments[1], {{"mutex_owned_before", std::to_string(owned_before)},
                                         {"mutex_owned_after", std::to_string(u.mutex.owned())},
                                         {"dir_levels", std::to_string(u.dir_levels)}});
    return finished ? 0 : 2;
}
