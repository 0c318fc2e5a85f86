# Runs the real uninstaller and its self-removal, as end_to_end_test does,
# with the same kernel objects and registry keys.
#
# Wine writes what it traces of a program to the standard error of the loader
# that started the first program of the tree, and every program that this
# test starts inherits it: the test runs with its standard error in a file of
# its working folder, which it reads.
set(stderr_file ${test_name}.stderr)
set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
  "sh;-c;exec \"$0\" \"$@\" 2>${stderr_file};${CMAKE_CROSSCOMPILING_EMULATOR}")
set_tests_properties(${test_name} PROPERTIES
  RESOURCE_LOCK "app_named_objects;hklm_harkmoor;hklm_uninstall_key;self_removal_temp")
set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT
  "HM_UNINSTALLER=$<TARGET_FILE:uninstall>;HM_TEST_STDERR=${stderr_file}")

# Neither program imports the functions that set the guards up, in this
# build or in the 32-bit one that ships (built beside this one, never run
# here).
set(HM_SHIPPED_BUILD_DIR "${CMAKE_BINARY_DIR}/../i686" CACHE PATH
  "The 32-bit build beside this one, whose programs tests read but never run")
add_test(NAME process_guards_not_imported
  COMMAND ${CMAKE_COMMAND}
    -DOBJDUMP=${CMAKE_OBJDUMP}
    "-DPROGRAMS=$<TARGET_FILE:uninstall>|$<TARGET_FILE:self_remover>|${HM_SHIPPED_BUILD_DIR}/uninstall.exe|${HM_SHIPPED_BUILD_DIR}/uninstall/self_remover/self_remover.exe"
    "-DFUNCTIONS=SetProcessMitigationPolicy|SetDefaultDllDirectories"
    -P ${CMAKE_CURRENT_LIST_DIR}/process_guards_imports.cmake)
