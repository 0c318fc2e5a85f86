# Writes the maker's own key, "Software\Harkmoor", which other test programs
# write as well.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK hklm_harkmoor)
