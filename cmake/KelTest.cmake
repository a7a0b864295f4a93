# kel_add_test(<name> SOURCES <files...> LIBS <targets...> [DATABASE])
# One GoogleTest binary registered with CTest. DATABASE marks a binary that
# needs the test cluster: it gets its own company database cloned from the
# template and waits for the template to be built.
function(kel_add_test name)
  cmake_parse_arguments(KT "DATABASE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${KT_SOURCES})
  target_link_libraries(${name} PRIVATE kel_test_support ${KT_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KEL_TEST_NAME=${name}"
    TIMEOUT 600)
  if(KT_DATABASE)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED kel_db_template LABELS database)
  endif()
endfunction()
