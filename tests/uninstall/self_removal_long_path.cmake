# Copies the self-removal host (the uninstaller's stand-in) to a path of
# exactly 260 units, one more than the record carries, runs it there and
# checks that the self-removal refused (exit code 2) before writing anything:
# no new entry in the system's temporary folder, no program in the user's.
# Removes the folder again.
#   LOADER   the Wine loader
#   PROGRAM  self_removal_host.exe as built
#   DRIVE_C  the prefix's C: drive, WORK_DIR a folder on it
foreach(arg LOADER PROGRAM DRIVE_C WORK_DIR)
  if(NOT ${arg})
    message(FATAL_ERROR "${arg} is not set")
  endif()
endforeach()

string(RANDOM LENGTH 8 ALPHABET 0123456789abcdef tag)
set(top "${WORK_DIR}/self-removal-long-${tag}")
file(RELATIVE_PATH top_on_drive_c "${DRIVE_C}" "${top}")
# C:\ + top + \ + filler + \uninstall.exe
string(LENGTH "C:/${top_on_drive_c}/" base_length)
string(LENGTH "uninstall.exe" name_length)
math(EXPR filler_length "260 - ${base_length} - 1 - ${name_length}")
string(REPEAT "f" ${filler_length} filler)
set(program "${top}/${filler}/uninstall.exe")
file(RELATIVE_PATH on_drive_c "${DRIVE_C}" "${program}")
string(LENGTH "C:/${on_drive_c}" program_length)
if(NOT program_length EQUAL 260)
  message(FATAL_ERROR "the test path has ${program_length} units, not 260")
endif()

function(self_removal_entries out)
  file(GLOB system "${DRIVE_C}/windows/temp/hm-*")
  file(GLOB user "${DRIVE_C}/users/*/Temp/hm-*.tmp")
  set(${out} ${system} ${user} PARENT_SCOPE)
endfunction()

self_removal_entries(before)
file(MAKE_DIRECTORY "${top}/${filler}")
file(COPY_FILE "${PROGRAM}" "${program}")
execute_process(COMMAND "${LOADER}" "${program}" 0 RESULT_VARIABLE result ERROR_VARIABLE errors)
self_removal_entries(after)
file(REMOVE_RECURSE "${top}")

if(NOT result EQUAL 2)
  message(FATAL_ERROR "the self-removal did not refuse: exit code ${result} ${errors}")
endif()
list(REMOVE_ITEM after ${before})
if(after)
  message(FATAL_ERROR "written although refused: ${after}")
endif()
message(STATUS "a 260-unit own path was refused with nothing written")
