# The names of the real application id are shared across the whole prefix.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK app_named_objects)
