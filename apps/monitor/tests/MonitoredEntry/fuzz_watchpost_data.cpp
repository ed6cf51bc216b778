// The data.dat reader under any bytes: it either loads a checked table or throws.
#include <cstddef>
#include <cstdint>
#include <string>

#include "MonitoredEntry/Serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    Watchpost::Serializer::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
  } catch (...) {
  }
  Watchpost::MonitoredEntry::LegacyConfigMarker = false;
  return 0;
}
