# Wine's CreateProcessW refuses a program path longer than MAX_PATH, but its
# loader starts one given on the command line; so the long-path case of
# hm::fs::module_path is driven from here rather than from paths_test.
add_test(NAME paths_module_path_deep
  COMMAND ${CMAKE_COMMAND}
    -DLOADER=${CMAKE_CROSSCOMPILING_EMULATOR}
    -DPROGRAM=$<TARGET_FILE:fs_module_path>
    -DDRIVE_C=${HM_WINEPREFIX}/drive_c
    -DWORK_DIR=${HM_TEST_WORK_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/fs_module_path_deep.cmake)
set_tests_properties(paths_module_path_deep PROPERTIES TIMEOUT 120 ENVIRONMENT "${hm_test_environment}")
