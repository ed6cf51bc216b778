// Cabinets from any bytes: read or refused with a reason, within the bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cabinet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const msiexec::CabinetFiles files =
      msiexec::ExtractCabinet(std::string_view(reinterpret_cast<const char*>(data), size), {});
  if (!files.error.empty() && !files.files.empty()) std::abort();
  std::size_t total = 0;
  for (const auto& [name, bytes] : files.files) total += bytes.size();
  if (total > msiexec::kMaxExtractedBytes) std::abort();
  return 0;
}
