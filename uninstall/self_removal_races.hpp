// The moment at which another program of the user can slip in while the
// uninstaller hands itself over to its self-removal program, opened to the
// tests that stage that race. The program that ships never sets it.
#pragma once

#include <boost/filesystem/path.hpp>

namespace uninstall {

// Runs once the self-removal program has been written and closed and before
// it is opened again to be held; given the file.
using written_program_race = void (*)(const boost::filesystem::path& program);
void set_written_program_race_for_testing(written_program_race race);

}  // namespace uninstall
