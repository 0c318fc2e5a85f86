// The demo: installs the demo product under the folder named by its first
// argument (on the C: drive of a throwaway prefix), runs the real
// uninstaller (HM_UNINSTALLER) on it and clicks through it as a user would,
// then tells what was removed and what was kept, and whether the
// self-removal left anything in the temporary folders. A picture of the
// main dialog goes to the file named by its second argument.
//
//   demo_driver <install root> <picture.png>
//
// Exit code 0 when the uninstall went as it should, 1 when it did not, 2 for
// wrong arguments, 3 when something failed on the way.

#include "support/demo_product.hpp"
#include "support/helper_program.hpp"
#include "support/record.hpp"
#include "support/running_uninstaller.hpp"

#include <boost/filesystem/operations.hpp>

#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = boost::filesystem;

void say(const std::string& line) {
    std::cout << line << std::endl;
}

void say(const std::string& label, const fs::path& path) {
    say(label + hm_test::utf8(path.wstring()));
}

// Each thing the installer left, with whether the uninstall should take it.
std::vector<std::pair<fs::path, bool>> expectations(const hm_test::demo_product& product) {
    std::vector<std::pair<fs::path, bool>> items;
    for (const fs::path& file : product.files)
        items.emplace_back(file, true);
    for (const fs::path& folder : product.folders)
        items.emplace_back(folder, true);
    for (const fs::path& file : product.private_files)
        items.emplace_back(file, true);
    items.emplace_back(product.private_dir, true);
    items.emplace_back(product.log_file, true);
    items.emplace_back(product.uninstaller, true);
    items.emplace_back(product.uninstall_dir, true);
    items.emplace_back(product.user_file, false);
    items.emplace_back(product.user_dir, false);
    items.emplace_back(product.install_dir, false);
    return items;
}

int run(const fs::path& root, const fs::path& picture) {
    boost::system::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root);
    hm_test::demo_product product(root, hm_test::uninstaller_program());
    say("Installed the demo product \"Brelvane 7\" in ", product.install_dir);
    say("  and its private files in ", product.private_dir);
    say("  plus a file of the user's the install log does not name: ", product.user_file);

    say("Running the uninstaller: ", product.uninstaller);
    const hm_test::click_through_result result = hm_test::click_through(product, false, picture);
    say("  main dialog: \"" + hm_test::utf8(result.caption) + "\" -> Uninstall");
    say("  question: \"" + hm_test::utf8(result.question) + "\" -> Yes");
    say("  exit code " + std::to_string(result.exit_code));
    const hm_test::record seen = hm_test::read_record(product.product_record);
    if (!seen.empty())
        say("  the product was asked to unregister: " + seen.at("command_line"));

    bool as_expected = result.exit_code == 0 && result.self_removed;
    say("Removed:");
    for (const auto& [path, should_go] : expectations(product))
        if (!fs::exists(path, ec)) {
            say("  ", path);
            as_expected = as_expected && should_go;
        }
    const bool key_gone = !hm_test::registry_key_exists(hm_test::demo_product::uninstall_key_name);
    if (key_gone)
        say("  HKLM\\" + hm_test::utf8(hm_test::demo_product::uninstall_key_name));
    say("Kept:");
    for (const auto& [path, should_go] : expectations(product))
        if (fs::exists(path, ec)) {
            say("  ", path);
            as_expected = as_expected && !should_go;
        }
    if (!key_gone)
        say("  HKLM\\" + hm_test::utf8(hm_test::demo_product::uninstall_key_name));
    const std::vector<fs::path> leftovers = hm_test::self_removal_leftovers(product);
    if (leftovers.empty())
        say("Nothing of the self-removal (hm-*) was left in the user's or the system's temporary folder.");
    for (const fs::path& left : leftovers)
        say("  (left behind by the self-removal: ", left);
    say(as_expected && key_gone ? "The uninstall went as it should." : "THE UNINSTALL DID NOT GO AS IT SHOULD.");
    return as_expected && key_gone ? 0 : 1;
}

}  // namespace

int wmain() {
    const auto arguments = hm_test::program_arguments();
    if (arguments.size() != 2) {
        std::cerr << "usage: demo_driver <install root> <picture.png>" << std::endl;
        return 2;
    }
    try {
        return run(arguments[0], arguments[1]);
    } catch (const std::exception& e) {
        std::cerr << "demo: " << e.what() << std::endl;
        return 3;
    }
}
