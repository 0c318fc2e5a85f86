# The OK handler runs the uninstall, which looks up the product under the
# maker's key: no other test may register a product meanwhile.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK hklm_harkmoor)
