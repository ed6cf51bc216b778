#pragma once

// Engine objects for driver and engine tests, built directly and owned: bitmaps over buffers,
// clip objects from rectangles, brushes, paths in pixels, and a small PBM/PPM reader for golden
// images.
#include <memory>
#include <string>
#include <vector>

#include "platformgdi/ddi.h"
#include "platformgdi/engine.h"
#include "platformgdi/fonts.h"

namespace platformgdi_testing {

// An engine bitmap (top-down unless asked), zero-filled, owned.
class TestBitmap {
 public:
  TestBitmap(LONG cx, LONG cy, ULONG format, bool topDown = true);
  ~TestBitmap();
  TestBitmap(const TestBitmap&) = delete;
  TestBitmap& operator=(const TestBitmap&) = delete;
  SURFOBJ* so() const { return so_; }
  HSURF handle() const { return hsurf_; }
  ULONG Pixel(LONG x, LONG y) const;
  void SetPixel(LONG x, LONG y, ULONG value);
  void Fill(ULONG value);

 private:
  HSURF hsurf_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

struct ClipDeleter {
  void operator()(CLIPOBJ* pco) const { EngDeleteClip(pco); }
};
using ClipPtr = std::unique_ptr<CLIPOBJ, ClipDeleter>;
// A clip object of the union of the rectangles (one rectangle: DC_RECT).
ClipPtr MakeClip(const std::vector<RECTL>& rectangles);

struct BrushDeleter {
  void operator()(BRUSHOBJ* pbo) const { platform::gdi::DeleteBrush(pbo); }
};
using BrushPtr = std::unique_ptr<BRUSHOBJ, BrushDeleter>;
BrushPtr SolidBrush(ULONG color, SURFOBJ* target = nullptr);
BrushPtr HatchBrush(ULONG hatch, ULONG foreground, ULONG background, SURFOBJ* target = nullptr);

struct PathDeleter {
  void operator()(PATHOBJ* ppo) const { EngDeletePath(ppo); }
};
using PathPtr = std::unique_ptr<PATHOBJ, PathDeleter>;

// A path in pixel coordinates (converted to 28.4).
class PathBuilder {
 public:
  PathBuilder();
  PathBuilder& MoveTo(double x, double y);
  PathBuilder& LineTo(double x, double y);
  PathBuilder& BezierTo(double x1, double y1, double x2, double y2, double x3, double y3);
  PathBuilder& Close();
  PathPtr Take() { return std::move(path_); }
  PATHOBJ* get() const { return path_.get(); }

 private:
  PathPtr path_;
};

struct FontDeleter {
  void operator()(FONTOBJ* pfo) const { platform::gdi::ReleaseFont(pfo); }
};
using FontPtr = std::unique_ptr<FONTOBJ, FontDeleter>;
// A logical font: `height` as lfHeight (negative: the em in pixels), `escapement` in tenths of a
// degree.
LOGFONTW LogicalFont(const std::u16string& face, LONG height, LONG weight = 400, bool italic = false,
                     LONG escapement = 0);
// The font realized for a device of `dpi`.
FontPtr MakeFont(const LOGFONTW& lf, LONG dpi = 600, const platform::gdi::DeviceFonts* deviceFonts = nullptr);

struct StringDeleter {
  void operator()(STROBJ* pstro) const { platform::gdi::DeleteString(pstro); }
};
using StringPtr = std::unique_ptr<STROBJ, StringDeleter>;
// A string object of a realized font (see platform::gdi::CreateString); with `positionsGiven` its
// pgp holds every glyph position and definition at once.
StringPtr MakeString(FONTOBJ* pfo, POINTL origin, const std::u16string& text, const std::vector<INT>& dx = {},
                     ULONG glyphMode = FO_GLYPHBITS, bool positionsGiven = false);

// A PBM (P1, P4: 1 = black) or PPM (P3, P6, maximum 255) image: pixels as 0x00RRGGBB.
struct PnmImage {
  LONG width = 0, height = 0;
  std::vector<ULONG> pixels;
  ULONG At(LONG x, LONG y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
// Throws std::runtime_error on a malformed file.
PnmImage ReadPnm(const std::string& path);

}  // namespace platformgdi_testing
