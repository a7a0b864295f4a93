set(KEL_UPDATE_PAGE "https://kelmarket.example/aktualizacje" CACHE STRING "The page the program offers when its version does not match the database")
add_library(kel_login STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MirtPassword.h ${CMAKE_CURRENT_LIST_DIR}/MirtPassword.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Login.h ${CMAKE_CURRENT_LIST_DIR}/Login.cpp
  # What the login needs of the libraries it loads at run time.
  ${CMAKE_CURRENT_LIST_DIR}/KelConnectionApi.h
  ${CMAKE_CURRENT_LIST_DIR}/KelUpdateDll.h
)
target_include_directories(kel_login PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(kel_login PRIVATE KEL_UPDATE_PAGE="${KEL_UPDATE_PAGE}")
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
# Its windows are in ui/ (kel_ui_login); the routine asks through the
# message functions only.
find_package(Qt6 REQUIRED COMPONENTS Gui)
target_link_libraries(kel_login PUBLIC kel_core kel_dfconfig_load kel_settings kel_core_units kel_connection_profiles
  kel_ui_base PkgConfig::SODIUM Qt6::Gui)
