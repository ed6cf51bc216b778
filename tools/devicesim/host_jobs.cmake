# Host-rendered jobs received on the RAW port: the PJL job reader, the page decoder (libtiff) and
# the page pictures (libpng); the scan box's page maker (libtiff, JBIG-KIT, libjpeg). The digest
# check loads the codec library from the program's folder. PCL jobs are checked and listed by the
# independent reader (pclread), never by the drivers' code.
target_sources(devicesim_core PRIVATE
  src/host_job.cpp
  src/page_image.cpp
  src/received_host_job.cpp
  src/host_job_receiver.cpp
  src/page_maker.cpp
)
target_include_directories(devicesim_core PRIVATE ${JBIG_INCLUDE_DIR})
target_link_libraries(devicesim_core PRIVATE PkgConfig::TIFF PkgConfig::PNG JPEG::JPEG ${JBIG_LIBRARY} pclread jbigstrip)
add_dependencies(devicesim tavcodec)

suite_test(devicesim_host_job_tests
  SOURCES tests/host_job_test.cpp tests/page_maker_test.cpp
  LIBS devicesim_core platform PkgConfig::TIFF PkgConfig::PNG
  DEPENDS tavcodec)

suite_fuzzer(fuzz_host_job
  SOURCES tests/fuzz_host_job.cpp
  LIBS devicesim_core
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz_corpus/fuzz_host_job)
