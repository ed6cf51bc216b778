// The Windows version rule, the code page 932 form of a run and the resident font a run may take.
#include "pclcommon/text_substitution.h"

#include <span>

#include "pclcommon/font_metrics.h"
#include "pclcommon/resident_faces.h"
#include "platform/version.h"
#include "platformgdi/ddi.h"

namespace pcl {

// Version 5.1 gives 51 and 6.1 gives 61. A failed query answers false, as for a newer system.
bool WindowsBefore6() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExW(&info) && info.dwMajorVersion * 10 + info.dwMinorVersion < 60;
}

// Converts one unit at a time so that a single unconvertible character voids the whole run. A '?'
// in the output counts as failure unless the text itself has one there.
std::string ToCp932(const WCHAR* text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    WCHAR c = text[i];
    char bytes[4] = {};
    const INT n = EngWideCharToMultiByte(932, &c, 2, bytes, sizeof bytes);
    if (n <= 0 || (n == 1 && bytes[0] == '?' && c != u'?')) return {};
    out.append(bytes, std::size_t(n));
  }
  return out;
}

std::string Cp932FaceName(const IFIMETRICS* metrics) {
  const auto* wide = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(metrics) + metrics->dpwszFaceName);
  std::size_t length = 0;
  while (wide[length] != 0 && length < 80) ++length;
  // The leading '@' marks a vertical face and is dropped before the lookup.
  if (length > 0 && wide[0] == u'@') ++wide, --length;
  return ToCp932(wide, length);
}

// Face numbers start at 1 and returned rows at 0; -1 means no substitution.
int32_t SubstituteResidentRow(const PclPdev& pdev, std::string_view faceName, const WCHAR* text, std::size_t count) {
  const int32_t number = FindResidentFace(faceName);
  if (number <= 0 || number > pdev.fontCount || pdev.fontTable[number].metrics == nullptr || text == nullptr) return -1;
  FontMetrics metrics;
  const ResidentFont& font = pdev.fontTable[number];
  if (!ReadFontMetrics(std::span(font.metrics, font.metricsSize), metrics)) return -1;
  if (metrics.dfCharSet != 0 && metrics.dfCharSet != 2 && metrics.dfCharSet != 255) return -1;
  // One character outside the resident font's range rules out the whole run, since it could not be
  // printed from that font.
  for (std::size_t i = 0; i < count; ++i)
    if (text[i] < metrics.dfFirstChar || text[i] > metrics.dfLastChar) return -1;
  return number - 1;
}

}  // namespace pcl
