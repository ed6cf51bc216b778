// Text runs and the character attributes they carry.
#include "kodoxl/xl_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kodoxl/xl_drawing_operators.h"

namespace kodoxl {
namespace {

constexpr BYTE kCharAngle = 0xA1, kCharScale = 0xA4, kTextData = 0xAB, kWritingMode = 0xAD;
constexpr BYTE kXSpacingData = 0xAF, kYSpacingData = 0xB0;
constexpr BYTE kSetCharAngle = 0x64, kSetCharScale = 0x65, kSetCharAttributes = 0x56, kText = 0xA8;

void SetCharAngle(XlStream* stream, int16_t angle) {
  XlWriteSInt16(stream, angle);
  XlWriteAttribute(stream, kCharAngle);
  XlWriteOperator(stream, kSetCharAngle);
}

}  // namespace

// emHeight is in 1/256 point and is rounded to whole points before the change to dots. For example
// 3200 is 12 with a remainder of 128, so 13 points, and at 600 dpi the size is 600 * 13 / 72 =
// 108.33.
float XlCharSize(int32_t emHeight, int32_t resolution) {
  int32_t points = emHeight / 256;
  if (emHeight % 256 >= 128) ++points;
  return float(resolution) * float(points) / 72.0f;
}

// The width-to-height ratio of the transform, without sign. An upright font with eM11 0.5 and eM22
// 1 gives 0.5. At a quarter turn the diagonal is zero, so the other two terms are used, as they
// are for a vertical face. A zero divisor gives 1.
float XlCharScale(float eM11, float eM12, float eM21, float eM22, bool verticalFace) {
  if (verticalFace || (eM11 == 0 && eM22 == 0)) return eM21 != 0 ? std::fabs(eM12 / eM21) : 1.0f;
  return eM22 != 0 ? std::fabs(eM11 / eM22) : 1.0f;
}

// Writes just what differs from the page state and then records it, so repeated runs in one style
// cost no output. shearFirst changes the order of the two operators, not their values.
void WriteXlCharSimulations(XlStream* stream, XlPageState& state, bool bold, bool italic, bool shearFirst) {
  auto boldness = [&] {
    if (state.boldState == BYTE(bold)) return;
    XlSetCharBoldValue(stream, bold ? 0.015f : 0.0f);
    state.boldState = BYTE(bold);
  };
  auto shear = [&] {
    if (state.shearState == BYTE(italic)) return;
    XlSetCharShear(stream, italic ? 0.31623f : 0.0f, 0.0f);
    state.shearState = BYTE(italic);
  };
  if (shearFirst) {
    shear();
    boldness();
  } else {
    boldness();
    shear();
  }
}

void ResetXlCharAngle(XlStream* stream, XlPageState& state) {
  if (state.charAngle == 0) return;
  SetCharAngle(stream, 0);
  state.charAngle = 0;
}

void WriteXlTextRun(XlStream* stream, XlPageState& state, const XlTextRun& run) {
  // The count is written as a uint16, so a longer run can't be expressed; such a run, or an empty
  // one, writes nothing and leaves the state alone.
  if (run.count == 0 || run.codes == nullptr || run.positions == nullptr || run.count > 0xFFFF) return;
  if (state.attributeState != run.writingMode) {
    XlWriteUByte(stream, run.writingMode);
    XlWriteAttribute(stream, kWritingMode);
    XlWriteOperator(stream, kSetCharAttributes);
    state.attributeState = run.writingMode;
  }
  // A charScale of 0 stands for "not set" and is taken as 1.
  const float scale = run.charScale == 0 ? 1.0f : run.charScale;
  if (state.charScaleX != scale || state.charScaleY != 1.0f) {
    XlWriteReal32XY(stream, scale, 1.0f);
    XlWriteAttribute(stream, kCharScale);
    XlWriteOperator(stream, kSetCharScale);
    state.charScaleX = scale;
    state.charScaleY = 1.0f;
  }
  // With writeAngle false the angle is recorded but not sent; a later ResetXlCharAngle still acts
  // on it when it isn't 0.
  if (state.charAngle != run.angle) {
    state.charAngle = run.angle;
    if (run.writeAngle) SetCharAngle(stream, int16_t(run.angle));
  }

  const auto count = uint16_t(run.count);
  std::vector<int16_t> dx(count, 0), dy(count, 0);
  // Each entry is the step to the next glyph, and the last stays 0 as nothing follows it.
  // Positions 100, 130 and 155 give 30, 25, 0.
  for (std::size_t i = 0; i + 1 < run.count; ++i) {
    dx[i] = int16_t(run.positions[i + 1].x - run.positions[i].x);
    dy[i] = int16_t(run.positions[i + 1].y - run.positions[i].y);
  }
  // Positions are relative to the band, so its top is added for the page. The steps are
  // differences and need no such shift.
  XlSetCursor(stream, int16_t(run.positions[0].x), int16_t(run.positions[0].y + run.bandTop));
  if (run.byteCodes) {
    std::vector<BYTE> bytes(run.codes, run.codes + count);
    XlWriteUByteArray(stream, bytes.data(), count);
  } else {
    XlWriteUInt16Array(stream, run.codes, count);
  }
  XlWriteAttribute(stream, kTextData);
  const bool horizontal = run.angle == 0 && std::all_of(dy.begin(), dy.end(), [](int16_t d) { return d == 0; });
  // The byte form takes half the space but holds only 0 to 255; one backward or larger step puts
  // the whole run in signed 16-bit form.
  if (horizontal && std::all_of(dx.begin(), dx.end(), [](int16_t d) { return d >= 0 && d <= 255; })) {
    std::vector<BYTE> bytes(dx.begin(), dx.end());
    XlWriteUByteArray(stream, bytes.data(), count);
  } else {
    XlWriteSInt16Array(stream, dx.data(), count);
  }
  XlWriteAttribute(stream, kXSpacingData);
  // The y steps are left out for a level run. A run with an angle sends them even if all are zero.
  if (!horizontal) {
    XlWriteSInt16Array(stream, dy.data(), count);
    XlWriteAttribute(stream, kYSpacingData);
  }
  XlWriteOperator(stream, kText);
}

}  // namespace kodoxl
