// The PCL XL reader on any bytes, as a bare stream and inside a job: a listing or a ReadError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "pclread/job_reader.h"
#include "pclread/xl_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    pclread::ReadXlStream(bytes);
  } catch (const pclread::ReadError&) {
  }
  try {
    pclread::ReadJob(bytes);
  } catch (const pclread::ReadError&) {
  }
  return 0;
}
