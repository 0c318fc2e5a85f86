# The self-removal program's own work, entered like the program that ships.
target_link_libraries(${name} PRIVATE self_remover_core)
set_target_properties(${name} PROPERTIES WIN32_EXECUTABLE TRUE)
