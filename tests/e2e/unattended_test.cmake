# The real uninstaller, run as an administrator's script runs it: it takes
# the application mutex and counts in the instance semaphore (one of each for
# the whole Wine prefix), finds the product under the maker's key and its
# Uninstall key, and removes itself through the system's temporary folder,
# where the self-removal tests count what is left.
set_tests_properties(${test_name} PROPERTIES TIMEOUT 600
  RESOURCE_LOCK "app_named_objects;hklm_harkmoor;hklm_uninstall_key;self_removal_temp")
set_property(TEST ${test_name} APPEND PROPERTY ENVIRONMENT "HM_UNINSTALLER=$<TARGET_FILE:uninstall>")
