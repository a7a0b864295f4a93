# Unity builds. A product library's units include the same project headers
# (the data module, the window base classes, the queries of their family) on
# top of the precompiled Qt and standard ones, and each unit instantiates the
# same Qt templates and emits the same inline functions and their debug
# information again. Compiled in batches of KEL_UNITY_BATCH units, one
# compiler run serves a whole batch, which takes about half the processor
# time of the library's units compiled one by one.
#
# The product's static libraries, and the test programs: a test unit is
# small, and loading the precompiled header (some two hundred megabytes) and
# reading the fixture's and the windows' headers cost more than compiling its
# own cases, so a program of several files compiles in about half the time
# as one batch. The benchmarks hold one unit each and keep none.
# Each unit of a batch still reads as a file of its own, but not to the
# compiler: a helper in an anonymous namespace or a static function must not
# share its name with one in another unit of the same library or test
# program (with the same parameters the batch fails to compile; with others
# the two become overloads, and a call may silently take the other unit's;
# helpers that several test files need live in a header of their folder), a
# unit's own macros are #undef'd after their use, and no file-scope
# using-declaration may reach into the next unit's names (the test files'
# `using namespace kel::test` reaches the next file too, harmless while no
# helper of a test file repeats a name of the test support). A unit that has
# to stand alone says so with
#   set_source_files_properties(X.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# KEL_UNITY=OFF compiles every unit alone, for quick rounds on one file (a
# change recompiles its whole batch) and to check that every unit includes
# what it uses.
option(KEL_UNITY "Compile the product libraries' and test programs' units in batches" ON)
set(KEL_UNITY_BATCH 16 CACHE STRING "Units per batch of a unity build")

function(kel_unity_builds)
  if(NOT KEL_UNITY)
    return()
  endif()
  kel_pch_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^kel_pch_")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(rel MATCHES "^tests(/|$)")
      # Not the tests' helper libraries: a program takes a member of a
      # static library whole, and the shared main of the tests in one batch
      # with the fixtures would come along into every benchmark that links
      # a fixture.
      if(NOT type STREQUAL "EXECUTABLE")
        continue()
      endif()
    elseif(NOT type STREQUAL "STATIC_LIBRARY" OR rel MATCHES "^(bench|fuzz)(/|$)")
      continue()
    endif()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KEL_UNITY_BATCH})
    # A test fixture in an anonymous namespace is the base of its cases'
    # classes; included into a batch, its file reads to GCC as a header, which
    # would warn of every case.
    if(rel MATCHES "^tests(/|$)")
      target_compile_options(${t} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
  endforeach()
endfunction()
