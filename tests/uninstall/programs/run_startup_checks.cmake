# It reads the uninstaller's name in the language that the checks chose.
target_link_libraries(${name} PRIVATE uninstall_strings_resource)
