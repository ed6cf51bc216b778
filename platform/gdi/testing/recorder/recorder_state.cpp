/*
 * Holds the process-wide settings and text log of a recording driver, and formats engine objects
 * as short text for the log lines. Configure parses a string and replaces the settings as a whole.
 * Write adds a line and tells its caller whether that entry is set to fail. The exported functions
 * at the end let a test configure the recorder and read or clear its log.
 */
#include "recorder_state.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/format.h"
#include "platformgdi_testing/recorder.h"

namespace recorder {

namespace {

// Built on first use, as are the log and the settings, so no call depends on the initialisation
// order of globals. The mutex is not recursive: code holding it must not call Write, Configure or
// the exported log functions.
std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

std::string& Log() {
  static std::string log;
  return log;
}

}  // namespace

Settings& Current() {
  static Settings settings;
  return settings;
}

void Configure(const std::string& text) {
  // Starts from the defaults, so a key left out goes back to its default instead of keeping an
  // earlier value. Parsing finishes before the swap below, so a number that makes std::stoi throw
  // leaves the current settings as they were.
  Settings settings;
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ';')) {
    const auto eq = item.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "page") {
      // "640x480" sets both; "640" alone sets the width and leaves the height at its default.
      std::sscanf(value.c_str(), "%dx%d", &settings.width, &settings.height);
    } else if (key == "dpi") {
      settings.dpi = std::stoi(value);
    } else if (key == "band") {
      settings.band = std::stoi(value);
    } else if (key == "hooks") {
      // Base 0 lets the prefix choose the radix, so the flags can be given in hexadecimal with 0x
      // or in decimal.
      settings.hooks = std::stoul(value, nullptr, 0);
    } else if (key == "fail") {
      std::istringstream names(value);
      // Names are joined with '+' because ';' already ends the item: "fail=DrvBitBlt+DrvCopyBits"
      // adds two. They must match the entry passed to Write exactly.
      for (std::string name; std::getline(names, name, '+');) settings.fail.insert(name);
    } else if (key == "glyphmode") {
      settings.glyphMode = value == "paths" ? FO_PATHOBJ : FO_GLYPHBITS;
    } else if (key == "devicefonts") {
      settings.deviceFonts = value == "1";
    } else if (key == "strike") {
      settings.strike = value == "1";
    } else if (key == "account") {
      settings.account = value == "1";
    } else if (key == "log") {
      settings.logPath = value;
    } else if (key == "pages") {
      settings.pagesFolder = value;
    }
  }
  std::lock_guard guard(Lock());
  Current() = settings;
}

bool Write(const std::string& entry, const std::string& details) {
  std::lock_guard guard(Lock());
  const bool fail = Current().fail.count(entry) != 0;
  std::string line = entry + (details.empty() ? "" : " " + details) + (fail ? " -> FALSE" : "") + "\n";
  Log() += line;
  // The file is opened in append mode and closed again for each line, so earlier lines are already
  // written out if the process stops. RecorderClear empties only the log in memory.
  if (!Current().logPath.empty()) std::ofstream(Current().logPath, std::ios::app) << line;
  return fail;
}

std::string Rect(const RECTL* r) {
  if (r == nullptr) return "null";
  return platform::Format("(%d,%d,%d,%d)", r->left, r->top, r->right, r->bottom);
}

std::string Point(const POINTL* p) { return p == nullptr ? "null" : platform::Format("(%d,%d)", p->x, p->y); }

std::string Hex(ULONG value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string Clip(CLIPOBJ* pco) {
  if (pco == nullptr || pco->iDComplexity == DC_TRIVIAL) return "clip=trivial";
  if (pco->iDComplexity == DC_RECT) return std::string("clip=rect").append(Rect(&pco->rclBounds));
  std::string out = "clip=complex[";
  // A fixed direction keeps the order of the rectangles in the log predictable.
  CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_RIGHTDOWN, 0);
  struct {
    ULONG c;
    RECTL arcl[8];
  } batch;
  bool more = true;
  bool first = true;
  while (more) {
    // FALSE can come together with the last rectangles, so the batch is written out before the
    // result is tested. With eight to a batch, 20 rectangles come as 8, 8 and 4, the last with
    // FALSE.
    more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
    for (ULONG i = 0; i < batch.c; ++i) {
      if (!first) out += ' ';
      out += Rect(&batch.arcl[i]);
      first = false;
    }
  }
  return out + "]";
}

std::string Path(PATHOBJ* ppo) {
  if (ppo == nullptr) return "path=null";
  std::string out = "path=[";
  PATHOBJ_vEnumStart(ppo);
  PATHDATA data{};
  bool more = true;
  bool first = true;
  while (more) {
    more = PATHOBJ_bEnum(ppo, &data);
    if (data.count == 0) continue;
    std::string flags;
    if (data.flags & PD_BEGINSUBPATH) flags += "B";
    if (data.flags & PD_ENDSUBPATH) flags += "E";
    if (data.flags & PD_CLOSEFIGURE) flags += "C";
    if (data.flags & PD_BEZIERS) flags += "Z";
    if (!first) out += ' ';
    out += flags + std::to_string(data.count);
    first = false;
  }
  RECTFX bounds{};
  PATHOBJ_vGetBounds(ppo, &bounds);
  // Shifting 28.4 values right by 4 rounds down, also below zero: 40 (2.5 pixels) becomes 2 and -8
  // (-0.5) becomes -1.
  const RECTL pixels{bounds.xLeft >> 4, bounds.yTop >> 4, bounds.xRight >> 4, bounds.yBottom >> 4};
  return out + "] bounds=" + Rect(&pixels);
}

std::string Surface(const SURFOBJ* pso) {
  if (pso == nullptr) return "surf=null";
  return "surf=" + std::to_string(pso->sizlBitmap.cx) + "x" + std::to_string(pso->sizlBitmap.cy);
}

}  // namespace recorder

// Null counts as an empty string, which puts every setting back to its default.
SUITE_EXPORT void RecorderConfigure(const char* settings) { recorder::Configure(settings ? settings : ""); }

SUITE_EXPORT const char* RecorderLog() {
  static std::string copy;
  std::lock_guard guard(recorder::Lock());
  // The caller gets a pointer into this copy, so later writes to the log do not disturb it. It
  // stays valid until the next call of this function.
  copy = recorder::Log();
  return copy.c_str();
}

SUITE_EXPORT void RecorderClear() {
  std::lock_guard guard(recorder::Lock());
  recorder::Log().clear();
}
