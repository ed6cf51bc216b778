/*
 * Places a run of text in device pixels: the baseline origin is found by moving from the top of
 * the cell along the font's escapement, and an unturned run then gets its underline and strike-out
 * bars, scaled from the font's design units to the run's advance.
 */
#include "text_run.h"

#include <algorithm>
#include <cmath>

#include "font_realize.h"
#include "platformgdi/fonts.h"

namespace platform::gdi {

PlacedRun PlaceRun(FONTOBJ* pfo, const LOGFONTW& lf, double x, double y, const WCHAR* text, ULONG count,
                   const INT* dx) {
  PlacedRun run;
  Realization* r = RealizationOf(pfo);
  const IFIMETRICS* ifi = FONTOBJ_pifi(pfo);
  if (r == nullptr || ifi == nullptr) return run;
  run.origin = {DeviceCoordinate(x + r->Ascent() * std::sin(r->escapement)),
                DeviceCoordinate(y + r->Ascent() * std::cos(r->escapement))};
  if ((!lf.lfUnderline && !lf.lfStrikeOut) || r->escapement != 0 || ifi->fwdUnitsPerEm == 0) return run;
  double sum = 0;
  for (ULONG i = 0; dx && i < count; ++i) sum += dx[i];
  const LONG advance = DeviceCoordinate(dx ? sum : MeasureString(pfo, text, count).advance);
  if (advance <= 0) return run;
  const double scale = r->emPixels / ifi->fwdUnitsPerEm;
  auto bar = [&](FWORD position, FWORD size) {
    const LONG thickness = std::max<LONG>(1, LONG(std::lround(size * scale)));
    // Positions count upwards from the baseline, so a negative one lands below it; a bar 3 pixels
    // thick starts 1 pixel higher to centre it.
    const LONG top = run.origin.y - LONG(std::lround(position * scale)) - thickness / 2;
    run.bars.push_back({run.origin.x, top, run.origin.x + advance, top + thickness});
  };
  if (lf.lfUnderline) bar(ifi->fwdUnderscorePosition, ifi->fwdUnderscoreSize);
  if (lf.lfStrikeOut) bar(ifi->fwdStrikeoutPosition, ifi->fwdStrikeoutSize);
  return run;
}

}  // namespace platform::gdi
