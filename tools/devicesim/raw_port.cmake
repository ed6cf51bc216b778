# The RAW print port: its tests (PCL jobs kept by the job receiver among them) and the fuzz target of
# its PJL header parser.
suite_test(devicesim_raw_port_tests
  SOURCES tests/raw_port_test.cpp tests/pcl_job_test.cpp
  LIBS devicesim_testing devicesim_core platform
  DEPENDS devicesim)

suite_fuzzer(fuzz_raw_pjl_header
  SOURCES tests/fuzz_raw_pjl_header.cpp
  LIBS devicesim_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz_corpus/fuzz_raw_pjl_header)
