#pragma once

// The recorder's device fonts: a small table of resident faces with fixed advances, offered to the
// engine through DrvQueryFont, DrvQueryFontTree and DrvQueryFontData, so tests see a device font
// picked by name and placed with the driver's own numbers.
#include <memory>
#include <vector>

#include "platformgdi/driver_entries.h"

namespace recorder {

class DeviceFontTable {
 public:
  DeviceFontTable();
  ~DeviceFontTable();
  DeviceFontTable(const DeviceFontTable&) = delete;
  DeviceFontTable& operator=(const DeviceFontTable&) = delete;

  ULONG Count() const;
  // Face 1..Count(), else null.
  IFIMETRICS* Metrics(ULONG iFace);
  FD_GLYPHSET* GlyphSet() const { return glyphSet_; }
  // The advance of face iFace in the realization's device pixels, 28.4; false outside the table.
  bool Advance(FONTOBJ* pfo, HGLYPH hg, FIX& advance);
  // Whether `ifi` is one of this table's own records.
  bool Owns(const IFIMETRICS* ifi) const;

 private:
  std::vector<std::vector<BYTE>> records_;
  FD_GLYPHSET* glyphSet_ = nullptr;
};

}  // namespace recorder
