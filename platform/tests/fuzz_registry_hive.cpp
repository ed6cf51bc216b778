// Feeds arbitrary bytes to the hive file parser. The checksum is fixed up first, so that mutated
// files reach the structure checks; a hive that parses must write back to bytes that parse to the
// same hive.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "registry_hive.h"

namespace {
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kChecksumOffset = 24;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  platform::registry::Hive::Parse(bytes);
  if (bytes.size() >= kHeaderSize) {
    const auto* body = reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        ::crc32(::crc32(0, nullptr, 0), body, static_cast<uInt>(bytes.size() - kHeaderSize)));
    std::memcpy(bytes.data() + kChecksumOffset, &crc, sizeof crc);
  }
  if (const auto hive = platform::registry::Hive::Parse(bytes)) {
    const std::string written = hive->Serialize();
    const auto again = platform::registry::Hive::Parse(written);
    if (!again || again->Serialize() != written) std::abort();
  }
  return 0;
}
