// The bounded reader of a resident font's metrics resource.
#include "pclcommon/font_metrics.h"

#include <cstring>

namespace pcl {
namespace {

constexpr std::size_t kHeaderSize = 117;     // the fixed header; widths or the extension follow
constexpr std::size_t kExtensionSize = 30;   // dfSizeFields, six offsets and a reserved word
constexpr std::size_t kDriverInfoSize = 24;  // the selection string's offset is its word at 8

class Bytes {
 public:
  explicit Bytes(std::span<const BYTE> bytes) : bytes_(bytes) {}
  bool Has(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  template <class T>
  T At(std::size_t at) const {  // callers check Has first
    T value;
    std::memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  // The NUL-terminated text at `at`, false when it has no end inside the bytes.
  bool Text(std::size_t at, std::string_view& text) const {
    if (at >= bytes_.size()) return false;
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + at);
    const void* end = std::memchr(start, 0, bytes_.size() - at);
    if (end == nullptr) return false;
    text = std::string_view(start, std::size_t(static_cast<const char*>(end) - start));
    return true;
  }
  const BYTE* Data(std::size_t at) const { return bytes_.data() + at; }

 private:
  std::span<const BYTE> bytes_;
};

}  // namespace

int16_t FontMetrics::Extent(int index) const {
  int16_t width = 0;
  std::memcpy(&width, extentTable + 2 * index, 2);
  return width;
}

bool ReadFontMetrics(std::span<const BYTE> resource, FontMetrics& m) {
  const Bytes b(resource);
  if (!b.Has(0, kHeaderSize)) return false;
  m = FontMetrics{};
  m.dfVertRes = b.At<uint16_t>(70);
  m.dfHorizRes = b.At<uint16_t>(72);
  m.dfAscent = b.At<int16_t>(74);
  m.dfInternalLeading = b.At<int16_t>(76);
  m.dfExternalLeading = b.At<int16_t>(78);
  m.dfItalic = b.At<BYTE>(80);
  m.dfUnderline = b.At<BYTE>(81);
  m.dfStrikeOut = b.At<BYTE>(82);
  m.dfWeight = b.At<uint16_t>(83);
  m.dfCharSet = b.At<BYTE>(85);
  m.dfPixWidth = b.At<uint16_t>(86);
  m.dfPixHeight = b.At<uint16_t>(88);
  m.dfPitchAndFamily = b.At<BYTE>(90);
  m.dfAvgWidth = b.At<uint16_t>(91);
  m.dfMaxWidth = b.At<uint16_t>(93);
  m.dfFirstChar = b.At<BYTE>(95);
  m.dfLastChar = b.At<BYTE>(96);
  m.dfDefaultChar = b.At<BYTE>(97);
  m.dfBreakChar = b.At<BYTE>(98);
  if (m.dfFirstChar > m.dfLastChar) return false;
  const int range = m.dfLastChar - m.dfFirstChar;
  if (m.dfDefaultChar > range || m.dfBreakChar > range) return false;
  if (!b.Text(b.At<uint32_t>(105), m.faceName)) return false;

  // A proportional font's width table (one entry more than the range) comes before the extension.
  const std::size_t extension = kHeaderSize + (m.FixedPitch() ? 0 : std::size_t(range + 2) * 2);
  if (!b.Has(extension, kExtensionSize)) return false;
  const uint32_t etm = b.At<uint32_t>(extension + 2);
  const uint32_t extent = b.At<uint32_t>(extension + 6);
  m.dfPairKernTable = b.At<uint32_t>(extension + 14);
  const uint32_t driverInfo = b.At<uint32_t>(extension + 22);
  if (!b.Has(etm, sizeof(ExtTextMetrics))) return false;
  std::memcpy(&m.etm, b.Data(etm), sizeof m.etm);
  if (m.etm.etmMasterUnits <= 0) return false;
  if (!m.FixedPitch()) {
    if (extent == 0 || !b.Has(extent, std::size_t(range + 1) * 2)) return false;
    m.extentTable = b.Data(extent);
  }
  if (!b.Has(driverInfo, kDriverInfoSize)) return false;
  return b.Text(b.At<uint32_t>(driverInfo + 8), m.selection);
}

}  // namespace pcl
