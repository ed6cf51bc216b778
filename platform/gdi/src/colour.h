#pragma once

// Colours between formats: a value in a surface's format (an index, 5-5-5, or 0x00RRGGBB for
// PAL_BGR) to 0x00BBGGRR and back, and the per-pixel translation a blit applies.
#include <vector>

#include "objects.h"

namespace platform::gdi {

// 0x00BBGGRR of a value under a palette.
ULONG ToRgb(const Palette& palette, ULONG value);
// The value of 0x00BBGGRR under a palette: the nearest entry of an indexed palette (of a two-entry
// one: the brighter entry when the colour counts as white), the packed value otherwise.
ULONG FromRgb(const Palette& palette, ULONG rgb);
// IsWhite (white on a 1-bit target) is public: platformgdi/engine.h.

// Source value to target value for one blit: the caller's XLATEOBJ, or without one the identity
// between equal formats and the default palettes between different ones.
class Translator {
 public:
  Translator(XLATEOBJ* pxlo, ULONG sourceFormat, ULONG targetFormat);
  bool Identity() const { return identity_; }
  ULONG operator()(ULONG value) const {
    if (identity_) return value;
    if (value < table_.size()) return table_[value];
    return Slow(value);
  }

 private:
  ULONG Slow(ULONG value) const;
  bool identity_ = false;
  std::vector<ULONG> table_;  // for indexed sources: every value
  XLATEOBJ* pxlo_ = nullptr;
  Palette source_, target_;
};

}  // namespace platform::gdi
