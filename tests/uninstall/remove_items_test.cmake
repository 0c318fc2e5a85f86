# The product's Uninstall key is one key for every test program.
set_tests_properties(${test_name} PROPERTIES RESOURCE_LOCK hklm_uninstall_key)

# Device links in the prefix, made before the test program runs.
add_test(NAME remove_items_device_links
         COMMAND ${CMAKE_COMMAND} -DPREFIX=${HM_WINEPREFIX} -P ${CMAKE_CURRENT_LIST_DIR}/remove_items_device_links.cmake)
set_tests_properties(remove_items_device_links PROPERTIES FIXTURES_SETUP device_links)
set_tests_properties(${test_name} PROPERTIES FIXTURES_REQUIRED device_links)
