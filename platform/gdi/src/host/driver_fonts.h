#pragma once

// The fonts a printer driver keeps in its device, as the engine's font mapping asks for them:
// DrvQueryFont, DrvQueryFontTree and DrvQueryFontData of one PDEV. A face's glyph set is asked
// once: it stays the driver's for the PDEV's life.
#include <map>
#include <mutex>

#include "host/driver_module.h"
#include "platformgdi/fonts.h"

namespace platform::gdi {

class DriverFonts final : public DeviceFonts {
 public:
  // `count` is the PDEV's DEVINFO cFonts; a driver without DrvQueryFont offers none.
  DriverFonts(const DriverModule& driver, DHPDEV dhpdev, ULONG count);
  ULONG Count() const override { return count_; }
  IFIMETRICS* Metrics(ULONG iFace) const override;
  const FD_GLYPHSET* GlyphSet(ULONG iFace) const override;
  bool GlyphData(FONTOBJ* pfo, HGLYPH hg, GLYPHDATA& data) const override;

 private:
  DHPDEV dhpdev_;
  ULONG count_ = 0;
  PFN_DrvQueryFont queryFont_;
  PFN_DrvQueryFontTree queryTree_;
  PFN_DrvQueryFontData queryData_;
  mutable std::mutex lock_;
  mutable std::map<ULONG, const FD_GLYPHSET*> glyphSets_;
};

}  // namespace platform::gdi
