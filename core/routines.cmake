# Shared business routines: the data module's routines, the shared
# routines of the MirtUtils unit with the interest calculation, and the
# seams to the document opener and the exchange-rate download.
add_library(kel_core_routines STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MirtDMRoutines.h ${CMAKE_CURRENT_LIST_DIR}/MirtDMRoutines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtUtils.h ${CMAKE_CURRENT_LIST_DIR}/MirtUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtDocumentOpener.h ${CMAKE_CURRENT_LIST_DIR}/MirtDocumentOpener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MirtNbpRates.h ${CMAKE_CURRENT_LIST_DIR}/MirtNbpRates.cpp
)
target_include_directories(kel_core_routines PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kel_core_routines PUBLIC kel_core kel_settings kel_core_units kel_decimal kel_ui_base
                        Qt6::Gui)
