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
#
# Each run takes only the cases of its own user, the plain run those of an
# English user (LC_ALL=C), rather than skipping the others: a skip is reported
# through the debugger output, which the emulated i686 build cannot raise once
# a second thread has started (hm_test::wine).
set(e2e_locales de_DE fr_FR it_IT da_DK he_IL)
set(e2e_users german french italian danish hebrew)
set(e2e_other_users)
foreach(locale user IN ZIP_LISTS e2e_locales e2e_users)
  set(user_cases "lc_all/user_language.*/${user}*")
  list(APPEND e2e_other_users ${user_cases})
  add_test(NAME ${test_name}.${locale} COMMAND ${name} --gtest_filter=${user_cases}
           WORKING_DIRECTORY ${HM_TEST_WORK_DIR})
  set_tests_properties(${test_name}.${locale} PROPERTIES TIMEOUT 300 RESOURCE_LOCK "${e2e_lock}"
                       ENVIRONMENT "${hm_test_environment};${e2e_environment};LC_ALL=${locale}.UTF-8")
endforeach()
list(JOIN e2e_other_users ":" e2e_other_users)
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "${e2e_lock}")
set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT
  "${e2e_environment};LC_ALL=C;GTEST_FILTER=*-${e2e_other_users}")
