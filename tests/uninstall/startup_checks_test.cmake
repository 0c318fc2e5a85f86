# The checks take the application mutex and count in the instance semaphore
# (one of each for the whole Wine prefix), and read the product's Uninstall
# key and the maker's key.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "app_named_objects;hklm_harkmoor;hklm_uninstall_key")
