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

# Arguments that suite_test, suite_fuzzer and suite_benchmark take besides their sources and
# libraries: INCLUDES (private include folders, such as the src/ folder of the core a white-box test
# reaches into), DEFINITIONS (compile definitions) and DEPENDS (targets built first: the modules and
# programs the program loads or starts by name at run time). Reads the caller's PREFIX_INCLUDES,
# PREFIX_DEFINITIONS and PREFIX_DEPENDS.
function(suite_apply_extras name prefix)
  target_include_directories(${name} PRIVATE ${${prefix}_INCLUDES})
  target_compile_definitions(${name} PRIVATE ${${prefix}_DEFINITIONS})
  if(${prefix}_DEPENDS)
    add_dependencies(${name} ${${prefix}_DEPENDS})
  endif()
endfunction()

# suite_test(NAME SOURCES ... [LIBS ...] [INCLUDES ...] [DEFINITIONS ...] [DEPENDS ...]): a
# GoogleTest program registered with ctest. Each test runs on a fresh platform root (see
# platform/testing). Nothing is made without SUITE_BUILD_TESTS, so everything the test needs goes in
# its arguments.
function(suite_test name)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  suite_apply_extras(${name} T)
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testmain GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# suite_benchmark(NAME SOURCES ... [LIBS ...] [INCLUDES ...] [DEFINITIONS ...] [DEPENDS ...]): a
# Google Benchmark program, built but not run by the tests.
function(suite_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${B_SOURCES} ${B_UNPARSED_ARGUMENTS})
  suite_apply_extras(${name} B)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main)
endfunction()

# suite_fuzzer(NAME SOURCES ... [LIBS ...] [INCLUDES ...] [DEFINITIONS ...] [DEPENDS ...]
#              [CORPUS dir]): a fuzz target defining LLVMFuzzerTestOneInput. With SUITE_FUZZ (a
# clang build) it is a libFuzzer program that scripts/test runs briefly; otherwise it is built with
# a replay driver that feeds the corpus and seeded mutations of it, and runs as a ctest under the
# sanitizers.
function(suite_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${F_SOURCES} ${F_UNPARSED_ARGUMENTS})
  suite_apply_extras(${name} F)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(SUITE_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY SUITE_FUZZERS ${name})
    if(F_CORPUS)
      set_property(TARGET ${name} PROPERTY SUITE_CORPUS ${F_CORPUS})
    endif()
    add_dependencies(fuzzers ${name})
  else()
    target_link_libraries(${name} PRIVATE platform_fuzzreplay)
    if(SUITE_BUILD_TESTS)
      add_test(NAME ${name} COMMAND ${name} ${F_CORPUS})
      set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endif()
  endif()
endfunction()
