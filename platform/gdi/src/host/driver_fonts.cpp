/*
 * Passes the engine's requests for device fonts to the driver's own entry points, with faces
 * numbered from 1 and a count of 0 unless all three entry points exist.
 */
#include "host/driver_fonts.h"

namespace platform::gdi {

DriverFonts::DriverFonts(const DriverModule& driver, DHPDEV dhpdev, ULONG count)
    : dhpdev_(dhpdev),
      queryFont_(driver.Get<PFN_DrvQueryFont>(INDEX_DrvQueryFont)),
      queryTree_(driver.Get<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree)),
      queryData_(driver.Get<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData)) {
  if (queryFont_ != nullptr && queryTree_ != nullptr && queryData_ != nullptr) count_ = count;
}

IFIMETRICS* DriverFonts::Metrics(ULONG iFace) const {
  if (iFace == 0 || iFace > count_) return nullptr;
  ULONG_PTR id = 0;
  return queryFont_(dhpdev_, 0, iFace, &id);
}

const FD_GLYPHSET* DriverFonts::GlyphSet(ULONG iFace) const {
  if (iFace == 0 || iFace > count_) return nullptr;
  // Held across the driver call, so two threads asking for one face cannot both query it.
  std::lock_guard guard(lock_);
  const auto known = glyphSets_.find(iFace);
  if (known != glyphSets_.end()) return known->second;
  ULONG_PTR id = 0;
  const auto* set = static_cast<const FD_GLYPHSET*>(queryTree_(dhpdev_, 0, iFace, QFT_GLYPHSET, &id));
  // A null answer is kept too, so the driver is not asked again for that face.
  return glyphSets_.emplace(iFace, set).first->second;
}

bool DriverFonts::GlyphData(FONTOBJ* pfo, HGLYPH hg, GLYPHDATA& data) const {
  if (count_ == 0) return false;
  data = GLYPHDATA{};
  return queryData_(dhpdev_, pfo, QFD_GLYPHANDBITMAP, hg, &data, nullptr, 0) != FD_ERROR;
}

}  // namespace platform::gdi
