# Runs the uninstaller's own entry point under the real application id, whose
# mutex and instance semaphore are one of each for the whole Wine prefix; it
# looks the product up under the maker's key and its Uninstall key, where no
# other test may register one meanwhile (the run would carry out its log);
# and its self-removal writes into the system's temporary folder, where the
# self-removal tests count what is left.
set_tests_properties(${test_name} PROPERTIES
  RESOURCE_LOCK "app_named_objects;hklm_harkmoor;hklm_uninstall_key;self_removal_temp")
