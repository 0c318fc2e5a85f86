# The product's Uninstall key is one key for every test program.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK hklm_uninstall_key)
