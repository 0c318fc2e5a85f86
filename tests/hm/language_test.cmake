# The same test program once more for each of three users, whose language Wine
# takes from the Unix LC_ALL of the process (the prefix's own Windows
# environment sets LC_ALL=C, which is not what Wine reads for the user's
# locale).
foreach(user_locale de_DE fr_CA he_IL)
  set(user_test ${test_name}_${user_locale})
  add_test(NAME ${user_test} COMMAND ${name} --gtest_filter=user_environment.*
    WORKING_DIRECTORY ${HM_TEST_WORK_DIR})
  set_tests_properties(${user_test} PROPERTIES TIMEOUT 120
    ENVIRONMENT "${hm_test_environment};LC_ALL=${user_locale}.UTF-8;HM_TEST_USER_LOCALE=${user_locale}")
endforeach()
