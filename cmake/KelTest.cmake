# The tests' and the benchmarks' own units are compiled lighter than the
# product they drive: a test unit is mostly expanded test macros, which cost
# three times a product unit to optimise and describe for the debugger, and
# test code runs once. The tests are compiled at -O0 with line tables only
# (-g1: a crash or a debugger still names the file and line; the product
# libraries they link keep the build type's -O2 and all of their debug
# information), which more than halves their compile time. The benchmarks
# keep -O2, since inline code they measure is compiled in their own units,
# and take line tables only. Only in RelWithDebInfo builds (the default);
# KEL_LIGHT_TESTS=OFF compiles them like the product, for stepping through a
# test's own variables. Their precompiled headers are compiled with the same
# options (KelPch.cmake), as a header compiled for other options is refused.
# The test programs are also linked without debug information: each would
# otherwise copy the full debug information of every product library it
# links, the largest part of its link time and of its size, for nearly two
# hundred programs that are run once and rarely stepped through. A failure
# still names the file and line of the failing check (the macros carry them);
# for a debugger, KEL_LIGHT_TESTS=OFF keeps it all.
option(KEL_LIGHT_TESTS "Compile the tests at -O0, tests and benchmarks with line tables only" ON)
set(KEL_TEST_COMPILE_OPTIONS "")
set(KEL_TEST_LINK_OPTIONS "")
set(KEL_BENCH_COMPILE_OPTIONS "")
if(KEL_LIGHT_TESTS)
  set(KEL_TEST_COMPILE_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-O0>" "$<$<CONFIG:RelWithDebInfo>:-g1>")
  set(KEL_TEST_LINK_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-Wl,--strip-debug>")
  set(KEL_BENCH_COMPILE_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-g1>")
endif()

# kel_add_test(<name> SOURCES <files...> LIBS <targets...> [DATABASE] [PROGRAM <program>])
# One GoogleTest binary registered with CTest. DATABASE marks a binary that
# needs the test cluster: it gets its own company database cloned from the
# template and waits for the template to be built.
#
# PROGRAM puts the sources into the test program <program>, shared by the
# tests of one family whose files use the same fixture, so that the family's
# fixture and libraries are compiled and linked once. Each test still runs
# as a CTest test of its own name, in a process of its own that runs only the
# test cases of its own files (KEL_TEST_FILES) against its own database, and
# <name> remains a build target (it builds the program).
function(kel_add_test name)
  cmake_parse_arguments(KT "DATABASE" "PROGRAM" "SOURCES;LIBS" ${ARGN})
  if(KT_PROGRAM)
    set(program ${KT_PROGRAM})
    if(NOT TARGET ${program})
      add_executable(${program})
      target_link_libraries(${program} PRIVATE kel_test_support GTest::gtest GTest::gmock)
    endif()
    target_sources(${program} PRIVATE ${KT_SOURCES})
    target_link_libraries(${program} PRIVATE ${KT_LIBS})
    add_custom_target(${name})
    add_dependencies(${name} ${program})
    set(files "")
    foreach(s IN LISTS KT_SOURCES)
      if(s MATCHES "\\.cpp$")
        get_filename_component(path ${s} ABSOLUTE)
        file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
        list(APPEND files ${path})
      endif()
    endforeach()
    string(REPLACE ";" ":" files "${files}")
    set(env "QT_QPA_PLATFORM=offscreen;KEL_TEST_NAME=${name};KEL_TEST_FILES=${files}")
  else()
    set(program ${name})
    add_executable(${name} ${KT_SOURCES})
    target_link_libraries(${name} PRIVATE kel_test_support ${KT_LIBS} GTest::gtest GTest::gmock)
    set(env "QT_QPA_PLATFORM=offscreen;KEL_TEST_NAME=${name}")
  endif()
  add_test(NAME ${name} COMMAND ${program})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(KT_DATABASE)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED kel_db_template LABELS database)
  endif()
  # What kel_add_locale_runs needs to run the test again.
  set_property(GLOBAL PROPERTY KEL_TEST_PROGRAM_${name} ${program})
  set_property(GLOBAL PROPERTY KEL_TEST_ENV_${name} "${env}")
  set_property(GLOBAL PROPERTY KEL_TEST_DATABASE_${name} ${KT_DATABASE})
endfunction()

# kel_add_locale_runs(LOCALE <locale> SUFFIX <suffix> TESTS <tests...>)
# Runs each test of kel_add_test once more, as the test <test>_<suffix>,
# with the workstation's locale <locale> (LANG and LC_ALL): Kel runs under
# pl_PL, and the files it writes must not follow the locale. The run sets
# KEL_TEST_LOCALE, with which the test main refuses to run when the locale
# is not in force (not installed), and keeps its pictures in a folder of
# its own.
function(kel_add_locale_runs)
  cmake_parse_arguments(KL "" "LOCALE;SUFFIX" "TESTS" ${ARGN})
  foreach(test IN LISTS KL_TESTS)
    get_property(program GLOBAL PROPERTY KEL_TEST_PROGRAM_${test})
    if(NOT program)
      message(FATAL_ERROR "kel_add_locale_runs: ${test} is no test of kel_add_test")
    endif()
    get_property(env GLOBAL PROPERTY KEL_TEST_ENV_${test})
    get_property(database GLOBAL PROPERTY KEL_TEST_DATABASE_${test})
    set(run ${test}_${KL_SUFFIX})
    string(REPLACE "KEL_TEST_NAME=${test}" "KEL_TEST_NAME=${run}" env "${env}")
    list(APPEND env "LANG=${KL_LOCALE}" "LC_ALL=${KL_LOCALE}" "KEL_TEST_LOCALE=${KL_LOCALE}"
         "KEL_TEST_ARTIFACTS=${CMAKE_BINARY_DIR}/test-artifacts/${KL_SUFFIX}")
    add_test(NAME ${run} COMMAND ${program})
    set_tests_properties(${run} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    if(database)
      set_tests_properties(${run} PROPERTIES FIXTURES_REQUIRED kel_db_template LABELS database)
    endif()
  endforeach()
endfunction()
