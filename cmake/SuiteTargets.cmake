# Helpers that give every deliverable, test and benchmark the same shape.

# suite_shared_library(NAME SOURCES ...): a deliverable shared library, built as NAME.so (no "lib").
function(suite_shared_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
endfunction()

# suite_program(NAME SOURCES ...): a deliverable program, built as NAME.
function(suite_program name)
  add_executable(${name} ${ARGN})
endfunction()

# suite_test(NAME SOURCES ... [LIBS ...]): a GoogleTest program registered with ctest. Each test
# runs on a fresh platform root (see platform/testing).
function(suite_test name)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testmain GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# suite_benchmark(NAME SOURCES ... [LIBS ...]): a Google Benchmark program, built but not run by
# the tests.
function(suite_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()
