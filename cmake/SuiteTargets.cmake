# Helpers that give every deliverable, test and benchmark the same shape.

# suite_shared_library(NAME SOURCES ...): a deliverable shared library, built as NAME.so (no "lib").
function(suite_shared_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
endfunction()

# suite_program(NAME [SOURCES] ... [LIBS ...] [DEPENDS ...]): a deliverable program, built as NAME.
# LIBS are its link items (PRIVATE); DEPENDS names the modules and programs it loads or starts by
# name at run time, so they are built with it.
function(suite_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${P_SOURCES} ${P_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  if(P_DEPENDS)
    add_dependencies(${name} ${P_DEPENDS})
  endif()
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
  set_property(TARGET ${name} PROPERTY SUITE_NO_FUZZ_COVERAGE ON)
  set_property(GLOBAL APPEND PROPERTY SUITE_TESTS ${name})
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
  set_property(TARGET ${name} PROPERTY SUITE_NO_FUZZ_COVERAGE ON)
endfunction()

# suite_fuzzer(NAME SOURCES ... [LIBS ...] [INCLUDES ...] [DEFINITIONS ...] [DEPENDS ...]
#              [CORPUS dir]): a fuzz target defining LLVMFuzzerTestOneInput. Its sources are compiled once. Linked with a replay driver that feeds the
# corpus and seeded mutations of it, it runs as the ctest NAME under the sanitizers. With SUITE_FUZZ
# (one clang tree, instrumented for libFuzzer) the target NAME is the libFuzzer program, which
# scripts/test runs for a share of its fuzz budget, and the replay is NAME_replay from the same
# objects; otherwise NAME is the replay.
function(suite_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
  add_executable(${name} ${F_SOURCES} ${F_UNPARSED_ARGUMENTS})
  suite_apply_extras(${name} F)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(replay ${name})
  if(SUITE_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY SUITE_FUZZERS ${name})
    set_property(TARGET ${name} PROPERTY SUITE_CORPUS ${F_CORPUS})
    add_dependencies(fuzzers ${name})
    set(replay ${name}_replay)
    # The libraries of NAME as they stand when the tree is generated, so that what the component
    # adds to NAME after this call reaches the replay too.
    add_executable(${replay} $<TARGET_OBJECTS:${name}>)
    target_link_libraries(${replay} PRIVATE $<TARGET_PROPERTY:${name},LINK_LIBRARIES>)
    if(F_DEPENDS)
      add_dependencies(${replay} ${F_DEPENDS})
    endif()
  endif()
  target_link_libraries(${replay} PRIVATE platform_fuzzreplay)
  if(SUITE_BUILD_TESTS)
    add_test(NAME ${name} COMMAND ${replay} ${F_CORPUS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Precompiled headers of the test programs (SUITE_PCH): GoogleTest, GoogleMock and the standard
# headers that tests use most are compiled once, in a small donor program, and every test reuses
# them. A precompiled header must agree with its user on position independence and on the macros
# that shape the headers, so the tests that link Qt Widgets (which Qt compiles with -fPIC and its
# own definitions) reuse a second donor that links it too, with the Qt headers those tests use
# most. Those tests compile with QT_NO_KEYWORDS, so that Qt's keyword macros (slots, signals, emit)
# reach no source that did not ask for Qt (Q_EMIT and its kin stay). Tests that link only Qt Core
# compile without a precompiled header. The tests are sorted once the whole tree is known, since a test may link a
# library that a later folder defines.
set(SUITE_PCH_TEST_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <sstream> <stdexcept>
  <string> <string_view> <thread> <utility> <vector>)
set(SUITE_PCH_QT_TEST_HEADERS
  <QApplication> <QCheckBox> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QSignalSpy> <QTest> <QTimer>
  <QWidget>)

# _suite_pch_donor(NAME [LIBS ...] [HEADERS ...]): a donor of the test headers and HEADERS.
function(_suite_pch_donor name)
  cmake_parse_arguments(D "" "" "LIBS;HEADERS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}.cpp CONTENT "int main() { return 0; }\n")
  add_executable(${name} EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE GTest::gmock ${D_LIBS})
  set_property(TARGET ${name} PROPERTY SUITE_NO_FUZZ_COVERAGE ON)
  target_precompile_headers(${name} PRIVATE ${SUITE_PCH_TEST_HEADERS} ${D_HEADERS})
endfunction()

# The targets whose usage requirements reach TARGET's compile (its links, then the public links
# of each of them, as far as they go).
function(_suite_compile_closure target out)
  get_target_property(todo ${target} LINK_LIBRARIES)
  set(seen "")
  while(todo)
    list(POP_FRONT todo item)
    if(item MATCHES "^\\$<" OR item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND todo ${aliased})
    endif()
    get_target_property(public ${item} INTERFACE_LINK_LIBRARIES)
    if(public)
      list(APPEND todo ${public})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_suite_test_pch)
  get_property(tests GLOBAL PROPERTY SUITE_TESTS)
  if(NOT SUITE_PCH OR NOT tests)
    return()
  endif()
  _suite_pch_donor(suite_pch_tests)
  _suite_pch_donor(suite_pch_qt_tests LIBS Qt6::Widgets HEADERS ${SUITE_PCH_QT_TEST_HEADERS})
  # Qt Test's headers without its definitions, which name each test's own folder.
  target_include_directories(suite_pch_qt_tests PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(suite_pch_qt_tests PRIVATE QT_NO_KEYWORDS)
  foreach(test IN LISTS tests)
    _suite_compile_closure(${test} closure)
    if(NOT "Qt6::Core" IN_LIST closure)
      target_precompile_headers(${test} REUSE_FROM suite_pch_tests)
    elseif("Qt6::Widgets" IN_LIST closure)
      target_precompile_headers(${test} REUSE_FROM suite_pch_qt_tests)
      target_compile_definitions(${test} PRIVATE QT_NO_KEYWORDS)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _suite_test_pch)
