# Runs app_start_host, whose instance count app_initialize_test reads.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK app_start_host)
