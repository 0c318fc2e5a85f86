# Started the way the programs of the application start, and given its
# manifest file by name from this folder.
target_link_libraries(${name} PRIVATE hm_startup)
target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/${name}.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${name}.manifest)
