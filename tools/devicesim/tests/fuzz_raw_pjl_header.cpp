// The RAW port's PJL header parser on any bytes: bounded output, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devicesim/raw_port.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  devicesim::RawPortLimits limits;
  limits.maxHeaderLines = 32;
  limits.maxLineBytes = 256;
  const auto lines = devicesim::ParsePjlHeader(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  if (lines.size() > limits.maxHeaderLines) std::abort();
  for (const auto& line : lines)
    if (line.size() > limits.maxLineBytes || line.find('\n') != std::string::npos) std::abort();
  return 0;
}
