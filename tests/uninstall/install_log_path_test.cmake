# Writes the product's Uninstall key and the maker's key, which every test of
# the prefix shares, and builds the uninstaller object with its named mutex.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "app_named_objects;hklm_harkmoor;hklm_uninstall_key")
