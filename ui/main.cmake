# The fiscal printer functions the program calls, with the stand-in the
# program replaces by the fiscal driver.
add_library(kel_ui_fiscal STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FiscalPrinterDriver.h ${CMAKE_CURRENT_LIST_DIR}/FiscalPrinterDriver.cpp
)
target_include_directories(kel_ui_fiscal PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kel_ui_fiscal PUBLIC kel_dfconfig Qt6::Core)

# The main window, the form launchers, the about box and the Polish texts
# of Qt's own dialogs.
add_library(kel_ui_main STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MirtMainFloatForm.h ${CMAKE_CURRENT_LIST_DIR}/MirtMainFloatForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtLaunchers.h ${CMAKE_CURRENT_LIST_DIR}/MirtLaunchers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutBox.h ${CMAKE_CURRENT_LIST_DIR}/AboutBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditZmianaNumeru.h ${CMAKE_CURRENT_LIST_DIR}/EditZmianaNumeru.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PolishTexts.h ${CMAKE_CURRENT_LIST_DIR}/PolishTexts.cpp
)
target_include_directories(kel_ui_main PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kel_ui_main PUBLIC kel_ui_framework kel_ui_launchers kel_ui_fiscal kel_login kel_ui_login kel_dfconfig_load kel_core_routines Qt6::Widgets)
