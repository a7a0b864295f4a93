# Precompiled headers. Nearly every unit includes the same Qt and standard
# headers, and parsing them is half of a window unit's compile time, so they
# are compiled once per kind of target and shared by every target of that
# kind (one .gch each, reused rather than rebuilt per target):
#   kel_pch_core     the standard library and Qt Core: targets without widgets
#   kel_pch_widgets  and Qt Gui and Widgets: widget targets below the window
#                    layer or without the database
#   kel_pch_forms    and Qt Sql and the project's decimal, database, data
#                    module and message headers: the window libraries and
#                    programs
#   kel_pch_tests    the widgets' headers, Qt Sql, the decimal and database
#                    headers, GoogleTest and GoogleMock: the test programs
#                    (not Qt Test: it reads a macro whose value is each
#                    test's own folder, so one header cannot serve them all)
#   kel_pch_bench    the same for the benchmarks
# The last two are compiled with the tests' and the benchmarks' own options
# (KelTest.cmake; one serves both when those are the same); the few helpers
# in the tests' folders without GoogleTest keep none, since the product's
# headers do not match the tests' options.
# Targets are sorted after the whole tree is configured
# (kel_precompile_headers at the end of the top CMakeLists), so a new library
# or test gets its precompiled header without a line of its own. Shared
# libraries keep none: some hide their symbols, and a header compiled for
# another visibility would not match. KEL_PCH=OFF builds without them, to
# check that every unit includes what it uses; clang (the fuzz build)
# builds without them, since it refuses a header compiled under other macros.

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(kel_pch_default ON)
else()
  set(kel_pch_default OFF)
endif()
option(KEL_PCH "Compile the common Qt, standard and project headers once" ${kel_pch_default})

set(KEL_PCH_CORE_HEADERS
  <algorithm> <functional> <map> <memory> <optional> <stdexcept> <utility> <vector>
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
  <QRegularExpression> <QString> <QStringList> <QTextStream> <QTimer> <QVariant> <QVector>)
set(KEL_PCH_WIDGETS_HEADERS
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFormLayout> <QGridLayout> <QGroupBox>
  <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPlainTextEdit>
  <QPushButton> <QSpinBox> <QTabWidget> <QTableView> <QToolBar> <QToolButton> <QVBoxLayout> <QWidget>)
set(KEL_PCH_FORMS_HEADERS
  <QSqlDatabase>
  "${PROJECT_SOURCE_DIR}/platform/base/Decimal.h"
  "${PROJECT_SOURCE_DIR}/platform/db/DbError.h"
  "${PROJECT_SOURCE_DIR}/platform/db/Query.h")
# The data module, globals and message functions live in the global
# namespace, so the window libraries get them but the tests do not: a test
# may bring another module's class of the same name into the global
# namespace (the schema updater has a data module of its own).
set(KEL_PCH_WINDOW_HEADERS
  "${PROJECT_SOURCE_DIR}/core/MirtDM.h"
  "${PROJECT_SOURCE_DIR}/core/MirtGlobals.h"
  "${PROJECT_SOURCE_DIR}/ui/MirtDialog.h")
# Not the test support headers: they are light and change often, and a
# change to a precompiled header recompiles every test.
set(KEL_PCH_TESTS_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# Whether Target compiles with Wanted's headers: Wanted among the libraries
# it links, or among what those pass on to their users. A library another
# links only for the linker ($<LINK_ONLY:...>, a static library's private
# link) passes on no headers, so it is not followed.
function(kel_pch_links target wanted out)
  set(seen "")
  set(todo ${target})
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    if(t STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${t} TYPE)
    set(libs "")
    # The target's own links give it their headers; of the libraries below
    # it only what they pass on counts.
    if(t STREQUAL target AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(l IN LISTS libs)
      if(l MATCHES "^\\$<LINK_ONLY:")
        continue()
      endif()
      # $<TARGET_NAME_IF_EXISTS:x> and the like: the target inside.
      string(REGEX REPLACE "^\\$<[^:]*:(.*)>$" "\\1" l "${l}")
      if(TARGET ${l})
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Every target defined in Dir and below.
function(kel_pch_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kel_pch_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kel_pch_donor name)
  cmake_parse_arguments(D "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Holds the precompiled header ${name}.\n")
  add_library(${name} STATIC EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${name} PRIVATE ${D_LIBS})
  target_compile_options(${name} PRIVATE ${D_OPTIONS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_precompile_headers(${name} PRIVATE ${D_HEADERS})
endfunction()

function(kel_precompile_headers)
  if(NOT KEL_PCH)
    return()
  endif()
  kel_pch_targets(${PROJECT_SOURCE_DIR} targets)

  kel_pch_donor(kel_pch_core HEADERS ${KEL_PCH_CORE_HEADERS} LIBS Qt6::Core)
  kel_pch_donor(kel_pch_widgets HEADERS ${KEL_PCH_CORE_HEADERS} ${KEL_PCH_WIDGETS_HEADERS}
                LIBS Qt6::Widgets)
  kel_pch_donor(kel_pch_forms HEADERS ${KEL_PCH_CORE_HEADERS} ${KEL_PCH_WIDGETS_HEADERS} ${KEL_PCH_FORMS_HEADERS}
                ${KEL_PCH_WINDOW_HEADERS} LIBS Qt6::Widgets Qt6::Sql)
  if(TARGET GTest::gtest)
    kel_pch_donor(kel_pch_tests HEADERS ${KEL_PCH_CORE_HEADERS} ${KEL_PCH_WIDGETS_HEADERS} ${KEL_PCH_FORMS_HEADERS}
                  ${KEL_PCH_TESTS_HEADERS} LIBS Qt6::Widgets Qt6::Sql GTest::gtest GTest::gmock
                  OPTIONS ${KEL_TEST_COMPILE_OPTIONS})
    if(NOT "${KEL_BENCH_COMPILE_OPTIONS}" STREQUAL "${KEL_TEST_COMPILE_OPTIONS}")
      kel_pch_donor(kel_pch_bench HEADERS ${KEL_PCH_CORE_HEADERS} ${KEL_PCH_WIDGETS_HEADERS} ${KEL_PCH_FORMS_HEADERS}
                    ${KEL_PCH_TESTS_HEADERS} LIBS Qt6::Widgets Qt6::Sql GTest::gtest GTest::gmock
                    OPTIONS ${KEL_BENCH_COMPILE_OPTIONS})
    endif()
  endif()

  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused OR t MATCHES "^kel_pch_")
      continue()
    endif()
    kel_pch_links(${t} Qt6::Core core)
    if(NOT core)
      continue()
    endif()
    kel_pch_links(${t} Qt6::Widgets widgets)
    kel_pch_links(${t} Qt6::Sql sql)
    kel_pch_links(${t} GTest::gtest gtest)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    # The window layer's headers stay out of the layers below it.
    set(low FALSE)
    if(rel MATCHES "^(platform|core)(/|$)")
      set(low TRUE)
    endif()
    if(widgets AND sql AND gtest AND TARGET kel_pch_tests)
      if(rel MATCHES "^bench(/|$)" AND TARGET kel_pch_bench)
        set(donor kel_pch_bench)
      else()
        set(donor kel_pch_tests)
      endif()
    elseif(rel MATCHES "^tests(/|$)" AND KEL_TEST_COMPILE_OPTIONS)
      continue()
    elseif(widgets AND sql AND NOT low)
      set(donor kel_pch_forms)
    elseif(widgets)
      set(donor kel_pch_widgets)
    else()
      set(donor kel_pch_core)
    endif()
    set_target_properties(${t} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${donor})
    # A program's moc unit is nearly always empty (its windows live in the
    # libraries), and loading the header would cost more than compiling it.
    get_target_property(automoc ${t} AUTOMOC)
    if(type STREQUAL "EXECUTABLE" AND automoc)
      get_target_property(bindir ${t} BINARY_DIR)
      set_source_files_properties(${bindir}/${t}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${t}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
