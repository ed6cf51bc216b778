// A caller's DEVMODE on any bytes (as long as they hold the dmSize + dmDriverExtra the header
// claims), merged with any "PrinterData": the merge reads nothing beyond them and what it yields
// holds the documented ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "pclcommon/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < offsetof(DEVMODEW, dmFields)) return 0;
  DEVMODEW head;
  std::memcpy(&head, data, offsetof(DEVMODEW, dmFields));
  const std::size_t claimed = std::size_t(head.dmSize) + head.dmDriverExtra;
  if (claimed < offsetof(DEVMODEW, dmFields) || claimed > size) return 0;
  // The caller's exact bytes, so that a read beyond them is caught; the rest is "PrinterData".
  std::vector<std::uint8_t> caller(data, data + claimed);
  const std::uint8_t* rest = data + claimed;
  const std::size_t restSize = size - claimed;
  auto result = std::make_unique<pcl::PclDevmode>();
  pcl::ComposePclSettings(restSize % 2 ? pcl::PclDriver::kodoxl : pcl::PclDriver::kodo5e, *result,
                          reinterpret_cast<const DEVMODEW*>(caller.data()), claimed % 2 == 0, FALSE, rest, restSize,
                          int(claimed % 3));
  const DEVMODEW& dm = result->pub;
  if (dm.dmOrientation != 1 && dm.dmOrientation != 2) std::abort();
  if (dm.dmCopies < 1 || dm.dmCopies > 999) std::abort();
  if (dm.dmPrintQuality != 300 && dm.dmPrintQuality != 600) std::abort();
  if (dm.dmPaperSize > pcl::kLastCustomCode || dm.dmPaperWidth < 0 || dm.dmPaperLength < 0) std::abort();
  if (result->paperIndex < 0 || result->paperIndex >= pcl::kPaperCodeCount) std::abort();
  if (result->slowSpeedSet != 0 && result->slowSpeedSet != 1) std::abort();
  return 0;
}
