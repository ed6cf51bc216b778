#pragma once

// kodoxl's text runs: the character attributes kept in the page state, and a run's codes and
// advances as one Text operator.
#include <cstddef>
#include <cstdint>

#include "kodoxl/xl_page.h"
#include "kodoxl/xl_stream.h"
#include "platformgdi/ddi.h"

namespace kodoxl {

// The character size of an em height in 1/256 point at the job's resolution: the height rounded to
// whole points (a remainder of 128 or more rounds up), in dots.
float XlCharSize(int32_t emHeight, int32_t resolution);

// The horizontal character scale of a font transform: |eM12 / eM21| for a vertical face or a
// transform without eM11 and eM22, else |eM11 / eM22|; 1 where the divisor is 0.
float XlCharScale(float eM11, float eM12, float eM21, float eM22, bool verticalFace);

// CharBoldValue 0.015 or 0 and SetCharShear (0.31623, 0) or (0, 0) by the simulations, each only
// when its state differs; shearFirst writes the shear before the boldness.
void WriteXlCharSimulations(XlStream* stream, XlPageState& state, bool bold, bool italic, bool shearFirst);
// SetCharAngle 0 when another angle is remembered.
void ResetXlCharAngle(XlStream* stream, XlPageState& state);

// A piece of a run as it is printed.
struct XlTextRun {
  const uint16_t* codes = nullptr;
  const POINTL* positions = nullptr;  // each glyph's position in device dots
  std::size_t count = 0;
  bool byteCodes = false;   // one byte a code
  LONG bandTop = 0;         // added to the first glyph's vertical position
  BYTE writingMode = 0;     // 1 for a face whose name starts with "@"
  float charScale = 1;      // 0 counts as 1
  int32_t angle = 0;        // degrees, -360 to 360
  bool writeAngle = false;  // outline soft fonts and device runs turn by SetCharAngle
};
// The writing mode, character scale and angle when they differ from those remembered, the cursor
// at the first glyph, and Text: a horizontal run (angle 0, no vertical advance) with its x advances
// alone (one byte each when all lie in 0..255), any other with x and y advances of 16 bits.
void WriteXlTextRun(XlStream* stream, XlPageState& state, const XlTextRun& run);

}  // namespace kodoxl
