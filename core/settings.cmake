# Settings store (the per-user registry stand-in) and the program
# globals.
add_library(kel_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MirtSettings.h ${CMAKE_CURRENT_LIST_DIR}/MirtSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtGlobals.h ${CMAKE_CURRENT_LIST_DIR}/MirtGlobals.cpp
)
target_include_directories(kel_settings PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kel_settings PUBLIC Qt6::Core kel_ui_messages kel_core_units)
