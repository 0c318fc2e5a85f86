// The two moments at which another program of the user can slip in while the
// uninstaller hands itself over to its self-removal program, opened to the
// tests that stage those races. The program that ships never sets them.
#pragma once

#include <boost/filesystem/path.hpp>

namespace uninstall {

// Runs once a free file-mapping name has been found and before the mapping
// is created under it; given the name.
using mapping_name_race = void (*)(const wchar_t* name);
void set_mapping_name_race_for_testing(mapping_name_race race);

// Runs once the self-removal program has been written and closed and before
// it is opened again to be held; given the file.
using written_program_race = void (*)(const boost::filesystem::path& program);
void set_written_program_race_for_testing(written_program_race race);

}  // namespace uninstall
