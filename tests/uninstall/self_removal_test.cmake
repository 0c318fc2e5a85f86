# The event "HmDelExeEvent" and the numbered mapping names are one set of
# kernel objects for the whole Wine prefix.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK self_removal_names)
