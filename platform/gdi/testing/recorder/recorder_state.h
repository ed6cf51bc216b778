#pragma once

// The recorder's settings, its log, and how it writes the engine's objects into a line.
#include <set>
#include <string>

#include "platformgdi/ddi.h"

namespace recorder {

struct Settings {
  LONG width = 400, height = 300, dpi = 100;
  LONG band = 0;
  FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS;
  ULONG glyphMode = FO_GLYPHBITS;  // what DrvGetGlyphMode answers ("glyphmode=paths")
  bool deviceFonts = false;        // the device font table is offered ("devicefonts=1")
  bool strike = false;             // GCAPS_HORIZSTRIKE: it draws underline and strike-out ("strike=1")
  bool account = false;            // DrvStartDoc names the account the driver runs as ("account=1")
  std::set<std::string> fail;
  std::string logPath;
  std::string pagesFolder;
};

Settings& Current();
void Configure(const std::string& settings);
// Writes `line` and answers whether `entry` is to fail (then " -> FALSE" ends the line).
bool Write(const std::string& entry, const std::string& details);

std::string Rect(const RECTL* rect);
std::string Point(const POINTL* point);
std::string Clip(CLIPOBJ* pco);
std::string Path(PATHOBJ* ppo);
std::string Hex(ULONG value);
std::string Surface(const SURFOBJ* pso);

}  // namespace recorder
