// The agent's reader of discovery answers, fed arbitrary datagrams.
#include <cstddef>
#include <cstdint>
#include <string>

#include "searchagent/discovery_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view datagram(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (const auto device = findhawk_discovery::ParseAnswer(datagram, "0123456789abcdef", error)) {
    // What was accepted must survive the way back unchanged.
    const std::string again = findhawk_discovery::MakeAnswer("0123456789abcdef", *device);
    if (!findhawk_discovery::ParseAnswer(again, "0123456789abcdef", error)) __builtin_trap();
  }
  findhawk_discovery::ParseProbe(datagram);
  return 0;
}
