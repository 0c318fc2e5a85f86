# Copies fs_module_path into a folder of its own under WORK_DIR, so deep that
# the program's path is longer than MAX_PATH, starts it there and checks that
# it reports its whole path (the run time's own copy of that path is cut at
# MAX_PATH). Removes the folder again.
#   LOADER   the Wine loader
#   PROGRAM  fs_module_path.exe as built
#   DRIVE_C  the prefix's C: drive, WORK_DIR a folder on it
foreach(arg LOADER PROGRAM DRIVE_C WORK_DIR)
  if(NOT ${arg})
    message(FATAL_ERROR "${arg} is not set")
  endif()
endforeach()

string(RANDOM LENGTH 8 ALPHABET 0123456789abcdef tag)
set(top "${WORK_DIR}/fs-deep-${tag}")
set(folder "${top}")
foreach(letter a b c d e f)
  string(REPEAT ${letter} 50 name)
  string(APPEND folder "/${name}")
endforeach()
set(program "${folder}/fs_module_path.exe")

file(RELATIVE_PATH on_drive_c "${DRIVE_C}" "${program}")
string(REPLACE "/" "\\" expected "C:/${on_drive_c}")
string(LENGTH "${expected}" expected_length)
if(expected_length LESS_EQUAL 260)
  message(FATAL_ERROR "the test path is not longer than MAX_PATH: ${expected}")
endif()

file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${PROGRAM}" "${program}")
execute_process(COMMAND "${LOADER}" "${program}"
  OUTPUT_VARIABLE reported RESULT_VARIABLE result ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${top}")

if(NOT result EQUAL 0)
  message(FATAL_ERROR "fs_module_path exited with ${result}: ${errors}")
endif()
if(NOT reported STREQUAL expected)
  message(FATAL_ERROR "module_path gave\n  ${reported}\ninstead of\n  ${expected}")
endif()
message(STATUS "module_path gave the whole ${expected_length}-character path")
