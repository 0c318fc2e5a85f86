# Takes the application mutex, which is one kernel object for the whole Wine
# prefix, and records the product under the maker's key; the helper run of
# the uninstall may delete the product's Uninstall key.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "app_named_objects;hklm_harkmoor;hklm_uninstall_key")
