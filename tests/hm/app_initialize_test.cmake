# Its hosts count themselves in one instance semaphore, which a copy of
# app_start_host run by another test at the same time would add to.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK app_start_host)
