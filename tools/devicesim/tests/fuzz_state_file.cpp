// State files from outside: any bytes either load or are refused with StateFileError.
#include <cstdint>
#include <string_view>

#include "devicesim/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    devicesim::ParseStateFile(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const devicesim::StateFileError&) {
  }
  return 0;
}
