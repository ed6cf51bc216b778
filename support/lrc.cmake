# The localized string file (.lrc) format: its lower layer of plain functions and CLrcReader. A
# static library, linked into every module that shows texts from a string file, so that each
# module keeps its own open file.
add_library(lrc STATIC
  lrc/src/lrc_read_file.cpp
  lrc/src/lrc_lookup.cpp
  lrc/src/lrc_format_string.cpp
  lrc/src/charset_font_check.cpp
  lrc/src/module_path.cpp
  lrc/src/lrc_reader.cpp
)
target_include_directories(lrc PUBLIC lrc/include)
target_link_libraries(lrc PUBLIC platform PRIVATE PkgConfig::FONTCONFIG)

# Test helpers: a writer of .lrc files (valid or malformed on purpose) and font configurations of
# a test's choosing. Also used by the benchmarks, so built whether tests are or not.
add_library(lrc_testing STATIC
  lrc/testing/src/lrc_writer.cpp
  lrc/testing/src/scoped_font_config.cpp
)
target_include_directories(lrc_testing PUBLIC lrc/testing/include)
target_link_libraries(lrc_testing PUBLIC platform PRIVATE PkgConfig::FONTCONFIG)
# Test files are described with designated initializers that leave most members at their
# defaults, which GCC before 14 reports as missing initializers.
target_compile_options(lrc_testing PUBLIC $<$<CXX_COMPILER_ID:GNU>:-Wno-missing-field-initializers>)

# A module that links the reader, to show that each module has its own file and string table.
suite_shared_library(LrcReaderProbe lrc/tests/helpers/reader_probe_module.cpp)
target_link_libraries(LrcReaderProbe PRIVATE lrc)

suite_test(lrc_tests
  SOURCES
    lrc/tests/lrc_file_test.cpp
    lrc/tests/lrc_format_string_test.cpp
    lrc/tests/charset_font_check_test.cpp
    lrc/tests/lrc_reader_test.cpp
  LIBS lrc lrc_testing)
if(SUITE_BUILD_TESTS)
  add_dependencies(lrc_tests LrcReaderProbe)
  target_compile_definitions(lrc_tests PRIVATE
    LRC_FUZZ_CORPUS="${CMAKE_CURRENT_SOURCE_DIR}/lrc/tests/fuzz_corpus/fuzz_lrc_file")
endif()

suite_fuzzer(fuzz_lrc_file
  SOURCES lrc/tests/fuzz_lrc_file.cpp
  LIBS lrc
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/lrc/tests/fuzz_corpus/fuzz_lrc_file)
