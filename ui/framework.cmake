# The window framework: base windows, list base, editors, wait window,
# period panel, input dialogs, rounded buttons, the grid export, the grid
# layouts kept per user and the combos filled from the database.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
add_library(kel_ui_framework STATIC
  ${CMAKE_CURRENT_LIST_DIR}/GridLook.h ${CMAKE_CURRENT_LIST_DIR}/GridLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BandedHeader.h ${CMAKE_CURRENT_LIST_DIR}/BandedHeader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtGridLayout.h ${CMAKE_CURRENT_LIST_DIR}/MirtGridLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecimalEdit.h ${CMAKE_CURRENT_LIST_DIR}/DecimalEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateGuard.h ${CMAKE_CURRENT_LIST_DIR}/DateGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DiscountCombo.h ${CMAKE_CURRENT_LIST_DIR}/DiscountCombo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataCombos.h ${CMAKE_CURRENT_LIST_DIR}/DataCombos.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseForm.h ${CMAKE_CURRENT_LIST_DIR}/BaseForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseModalForm.h ${CMAKE_CURRENT_LIST_DIR}/BaseModalForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseEditForm.h ${CMAKE_CURRENT_LIST_DIR}/BaseEditForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseDetailForm.h ${CMAKE_CURRENT_LIST_DIR}/BaseDetailForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseRaportParamForm.h ${CMAKE_CURRENT_LIST_DIR}/BaseRaportParamForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BaseListForm.h ${CMAKE_CURRENT_LIST_DIR}/BaseListForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentGrid.h ${CMAKE_CURRENT_LIST_DIR}/DocumentGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridOverlay.h ${CMAKE_CURRENT_LIST_DIR}/GridOverlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OkresPanel.h ${CMAKE_CURRENT_LIST_DIR}/OkresPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vornWait.h ${CMAKE_CURRENT_LIST_DIR}/vornWait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputDialogs.h ${CMAKE_CURRENT_LIST_DIR}/InputDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RoundButton.h ${CMAKE_CURRENT_LIST_DIR}/RoundButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtGridExport.h ${CMAKE_CURRENT_LIST_DIR}/MirtGridExport.cpp
)
target_include_directories(kel_ui_framework PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kel_ui_framework
  PUBLIC kel_core kel_core_routines kel_settings kel_core_units kel_ui_base kel_db kel_report_grid kel_ui_preview Qt6::Widgets Qt6::PrintSupport
  PRIVATE PkgConfig::XLSXWRITER kel_decimal)
