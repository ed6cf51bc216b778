// The PCL 5e and HP-GL/2 reader on any bytes: a listing or a ReadError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pclread/pcl5_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    pclread::ReadPcl5(std::span<const std::uint8_t>(data, size));
  } catch (const pclread::ReadError&) {
  }
  return 0;
}
