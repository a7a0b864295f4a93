add_library(kel_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/KelException.h
  ${CMAKE_CURRENT_LIST_DIR}/MirtDM.h ${CMAKE_CURRENT_LIST_DIR}/MirtDM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtTransactions.h ${CMAKE_CURRENT_LIST_DIR}/MirtTransactions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Rights.h ${CMAKE_CURRENT_LIST_DIR}/OutputMode.h
  ${CMAKE_CURRENT_LIST_DIR}/MirtRights.h ${CMAKE_CURRENT_LIST_DIR}/MirtRights.cpp
)
target_include_directories(kel_core PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kel_core PUBLIC kel_db kel_rawprint kel_ui_base kel_vorn_base kel_settings Qt6::Gui)
