# bramble: the support library of the device monitor (exceptions, settings files, actors and
# queues, RFC 822 dates, unique folders, copyable implementation holders). A static library,
# linked into the programs that use it.
set(BRAMBLE_DIR ${CMAKE_CURRENT_LIST_DIR}/bramble)

add_library(bramble STATIC
  ${BRAMBLE_DIR}/src/win32_category.cpp
  ${BRAMBLE_DIR}/src/config.cpp
  ${BRAMBLE_DIR}/src/config_text.cpp
  ${BRAMBLE_DIR}/src/network/rfc822_date_parser.cpp
  ${BRAMBLE_DIR}/src/filesystem/unique_entry.cpp
)
target_include_directories(bramble PUBLIC ${BRAMBLE_DIR}/include)
target_link_libraries(bramble PUBLIC platform Boost::headers Boost::thread Boost::chrono Threads::Threads)  # timed waits use boost's steady clock

suite_test(bramble_tests
  ${BRAMBLE_DIR}/tests/exception_test.cpp
  ${BRAMBLE_DIR}/tests/config_test.cpp
  ${BRAMBLE_DIR}/tests/sync_queue_test.cpp
  ${BRAMBLE_DIR}/tests/actor_test.cpp
  ${BRAMBLE_DIR}/tests/rfc822_date_parser_test.cpp
  ${BRAMBLE_DIR}/tests/unique_entry_test.cpp
  ${BRAMBLE_DIR}/tests/cloner_test.cpp
  LIBS bramble)
if(TARGET bramble_tests)
  target_include_directories(bramble_tests PRIVATE ${BRAMBLE_DIR}/src)
endif()

suite_fuzzer(fuzz_bramble_config
  SOURCES ${BRAMBLE_DIR}/tests/fuzz_bramble_config.cpp
  LIBS bramble platform_temporary_root
  CORPUS ${BRAMBLE_DIR}/tests/fuzz_corpus/fuzz_bramble_config)
target_include_directories(fuzz_bramble_config PRIVATE ${BRAMBLE_DIR}/src)
suite_fuzzer(fuzz_bramble_rfc822
  SOURCES ${BRAMBLE_DIR}/tests/fuzz_bramble_rfc822.cpp
  LIBS bramble
  CORPUS ${BRAMBLE_DIR}/tests/fuzz_corpus/fuzz_bramble_rfc822)
