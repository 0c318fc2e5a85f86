# The application mutex is one kernel object for the whole Wine prefix.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK "app_named_objects")
