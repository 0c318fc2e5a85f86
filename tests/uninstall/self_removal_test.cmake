# Self-removals write into the system's temporary folder, one for the whole
# Wine prefix, and these tests count what they leave there.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK self_removal_temp)

# Wine's CreateProcessW refuses a program path longer than MAX_PATH, but its
# loader starts one given on the command line; so the uninstaller's own path
# of 260 units is driven from here rather than from self_removal_test.
add_test(NAME self_removal_long_own_path
  COMMAND ${CMAKE_COMMAND}
    -DLOADER=${CMAKE_CROSSCOMPILING_EMULATOR}
    -DPROGRAM=$<TARGET_FILE:self_removal_host>
    -DDRIVE_C=${HM_WINEPREFIX}/drive_c
    -DWORK_DIR=${HM_TEST_WORK_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/self_removal_long_path.cmake)
set_tests_properties(self_removal_long_own_path PROPERTIES TIMEOUT 120 ENVIRONMENT "${hm_test_environment}"
  RESOURCE_LOCK self_removal_temp)
