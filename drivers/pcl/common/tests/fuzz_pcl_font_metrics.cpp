// A resident font's metrics resource of any bytes: the reader refuses it or hands out names,
// a selection string and an extent table that lie inside the bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pclcommon/font_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The exact bytes, so that a read beyond them is caught.
  const std::vector<BYTE> bytes(data, data + size);
  pcl::FontMetrics metrics;
  if (!pcl::ReadFontMetrics(bytes, metrics)) return 0;
  const BYTE* end = bytes.data() + bytes.size();
  auto inside = [&](const void* p, std::size_t n) {
    const auto* at = static_cast<const BYTE*>(p);
    return at >= bytes.data() && at + n <= end;
  };
  if (!inside(metrics.faceName.data(), metrics.faceName.size() + 1)) std::abort();
  if (!inside(metrics.selection.data(), metrics.selection.size() + 1)) std::abort();
  if (metrics.dfFirstChar > metrics.dfLastChar || metrics.etm.etmMasterUnits <= 0) std::abort();
  const int count = metrics.dfLastChar - metrics.dfFirstChar + 1;
  if (!metrics.FixedPitch()) {
    if (!inside(metrics.extentTable, std::size_t(count) * 2)) std::abort();
    long sum = 0;
    for (int i = 0; i < count; ++i) sum += metrics.Extent(i);
    (void)sum;
  }
  return 0;
}
