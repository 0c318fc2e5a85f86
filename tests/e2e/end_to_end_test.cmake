# Runs the real uninstaller, which takes the application mutex and counts in
# the instance semaphore (one of each for the whole Wine prefix), installs
# the product under the maker's key and its Uninstall key, and removes
# itself through the system's temporary folder and the kernel objects that
# every self-removal shares.
#
# Wine fixes a process's user language from LC_ALL when the loader starts,
# and its children inherit it: the cases of the user's language run again
# under each locale they need.
set(e2e_environment "HM_UNINSTALLER=$<TARGET_FILE:uninstall>")
set(e2e_lock "app_named_objects;hklm_harkmoor;hklm_uninstall_key;self_removal_names")
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "${e2e_lock}")
set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT "${e2e_environment}")
foreach(locale de_DE fr_FR it_IT da_DK he_IL)
  add_test(NAME ${test_name}.${locale} COMMAND ${name} --gtest_filter=lc_all/user_language.*
           WORKING_DIRECTORY ${HM_TEST_WORK_DIR})
  set_tests_properties(${test_name}.${locale} PROPERTIES TIMEOUT 300 RESOURCE_LOCK "${e2e_lock}"
                       ENVIRONMENT "${hm_test_environment};${e2e_environment};LC_ALL=${locale}.UTF-8")
endforeach()
