/*
 * Gives tests short ways to make engine objects and look at the results. TestBitmap creates and
 * locks a surface in its constructor, and its pixel methods then work directly on the memory of
 * that surface. The Make and Brush functions and PathBuilder wrap engine objects in owning
 * pointers, and PathBuilder takes its coordinates in pixels. ReadPnm loads an image file into
 * 0xRRGGBB pixels without using the engine.
 */
#include "platformgdi_testing/kit.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace platformgdi_testing {

namespace {

int Bpp(ULONG format) { return platform::gdi::BitsPerPixel(format); }

// Pixels to 28.4, rounded to the nearest sixteenth with halves away from zero: 2.5 gives 40 and
// 0.03 gives 0.
FIX Fix(double v) { return FIX(std::lround(v * 16)); }

}  // namespace

TestBitmap::TestBitmap(LONG cx, LONG cy, ULONG format, bool topDown) {
  hsurf_ = EngCreateBitmap({cx, cy}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  // Throwing here means the destructor does not run, so it never sees a null handle.
  if (hsurf_ == nullptr) throw std::runtime_error("EngCreateBitmap failed");
  so_ = EngLockSurface(hsurf_);
}

TestBitmap::~TestBitmap() { EngDeleteSurface(hsurf_); }

ULONG TestBitmap::Pixel(LONG x, LONG y) const {
  // pvScan0 is the top row and lDelta is signed, so the same sum works for bottom-up bitmaps,
  // where the step is negative. Nothing checks x and y; the caller must keep them inside the
  // bitmap.
  const auto* row = static_cast<const BYTE*>(so_->pvScan0) + std::ptrdiff_t(y) * so_->lDelta;
  const int bpp = Bpp(so_->iBitmapFormat);
  ULONG v = 0;
  if (bpp < 8) {
    const std::size_t bit = std::size_t(x) * bpp;
    // Pixels narrower than a byte are packed from the high bit down. At 1 bpp, x = 10 is bit 10:
    // byte 1, shifted right by 8 - 1 - 2 = 5. At 4 bpp, x = 3 is the low half of byte 1, with
    // shift 0.
    return (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
  }
  // The lowest byte comes first: at 24 bpp the bytes 11 22 33 (hex) read as 0x332211.
  for (int i = 0; i < bpp / 8; ++i) v |= ULONG(row[std::size_t(x) * (bpp / 8) + i]) << (8 * i);
  return v;
}

void TestBitmap::SetPixel(LONG x, LONG y, ULONG value) {
  auto* row = static_cast<BYTE*>(so_->pvScan0) + std::ptrdiff_t(y) * so_->lDelta;
  const int bpp = Bpp(so_->iBitmapFormat);
  if (bpp < 8) {
    const std::size_t bit = std::size_t(x) * bpp;
    const int shift = int(8 - bpp - bit % 8);
    // Covers just this pixel, so its neighbours in the byte survive and excess bits of value are
    // dropped. At 4 bpp, x = 2 has shift 4 and mask 0xF0 in byte 1.
    const BYTE mask = BYTE(((1u << bpp) - 1) << shift);
    row[bit / 8] = BYTE((row[bit / 8] & ~mask) | ((value << shift) & mask));
    return;
  }
  for (int i = 0; i < bpp / 8; ++i) row[std::size_t(x) * (bpp / 8) + i] = BYTE(value >> (8 * i));
}

void TestBitmap::Fill(ULONG value) {
  // Going through SetPixel handles each depth alike and leaves the padding at the end of a row
  // untouched.
  for (LONG y = 0; y < so_->sizlBitmap.cy; ++y)
    for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) SetPixel(x, y, value);
}

ClipPtr MakeClip(const std::vector<RECTL>& rectangles) {
  ClipPtr clip(EngCreateClip());
  platform::gdi::SetClipRectangles(clip.get(), rectangles);
  return clip;
}

BrushPtr SolidBrush(ULONG color, SURFOBJ* target) { return BrushPtr(platform::gdi::CreateSolidBrush(target, color)); }

BrushPtr HatchBrush(ULONG hatch, ULONG foreground, ULONG background, SURFOBJ* target) {
  return BrushPtr(platform::gdi::CreateHatchBrush(target, hatch, foreground, background));
}

LOGFONTW LogicalFont(const std::u16string& face, LONG height, LONG weight, bool italic, LONG escapement) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfEscapement = escapement;
  // Copies at most one character less than the array holds, so a long name is cut and the zero
  // from the initialisation still ends it.
  face.copy(lf.lfFaceName, std::size(lf.lfFaceName) - 1);
  return lf;
}

FontPtr MakeFont(const LOGFONTW& lf, LONG dpi, const platform::gdi::DeviceFonts* deviceFonts) {
  return FontPtr(platform::gdi::RealizeFont(lf, {dpi, dpi, deviceFonts}));
}

StringPtr MakeString(FONTOBJ* pfo, POINTL origin, const std::u16string& text, const std::vector<INT>& dx,
                     ULONG glyphMode, bool positionsGiven) {
  // An empty vector's data() need not be null, so "no advances given" is turned into a null
  // pointer explicitly.
  return StringPtr(platform::gdi::CreateString(pfo, origin, text.data(), ULONG(text.size()),
                                               dx.empty() ? nullptr : dx.data(), glyphMode, positionsGiven));
}

PathBuilder::PathBuilder() : path_(EngCreatePath()) {}

PathBuilder& PathBuilder::MoveTo(double x, double y) {
  PATHOBJ_bMoveTo(path_.get(), {Fix(x), Fix(y)});
  return *this;
}

PathBuilder& PathBuilder::LineTo(double x, double y) {
  POINTFIX p{Fix(x), Fix(y)};
  PATHOBJ_bPolyLineTo(path_.get(), &p, 1);
  return *this;
}

PathBuilder& PathBuilder::BezierTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  // Two control points and the end point; the curve starts at the path's current position, so a
  // MoveTo has to come first.
  POINTFIX p[3] = {{Fix(x1), Fix(y1)}, {Fix(x2), Fix(y2)}, {Fix(x3), Fix(y3)}};
  PATHOBJ_bPolyBezierTo(path_.get(), p, 3);
  return *this;
}

PathBuilder& PathBuilder::Close() {
  PATHOBJ_bCloseFigure(path_.get());
  return *this;
}

PnmImage ReadPnm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  // Skips whitespace and comments in any mix. A comment stops at its newline, which the next round
  // skips as whitespace.
  auto skip = [&] {
    while (at < data.size()) {
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
        ++at;
      } else {
        break;
      }
    }
  };
  auto number = [&] {
    skip();
    long v = 0;
    std::size_t digits = 0;
    // Seven digits at most keep v below 10,000,000, so it cannot overflow a long.
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at])) && digits < 7)
      v = v * 10 + (data[at++] - '0'), ++digits;
    if (digits == 0) throw std::runtime_error("bad number in " + path);
    return v;
  };
  if (data.size() < 2 || data[0] != 'P') throw std::runtime_error("not a PNM file: " + path);
  const char kind = data[1];
  at = 2;
  PnmImage image;
  image.width = LONG(number());
  image.height = LONG(number());
  // The bitmap kinds 1 and 4 have no maximum in their header; reading one would swallow pixel
  // data. The other kinds must state 255, so that a sample is one byte.
  const long maximum = (kind == '1' || kind == '4') ? 1 : number();
  if (image.width <= 0 || image.height <= 0 || maximum != (kind == '1' || kind == '4' ? 1 : 255))
    throw std::runtime_error("unsupported PNM header in " + path);
  const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
  // Steps over exactly one byte instead of calling skip(), because pixel bytes may themselves look
  // like whitespace or '#'.
  if (kind == '4' || kind == '6') ++at;  // the one whitespace before binary data
  for (LONG y = 0; y < image.height; ++y) {
    for (LONG x = 0; x < image.width; ++x) {
      ULONG rgb = 0;
      if (kind == '1') {
        // In a PBM a 1 is black, the reverse of a brightness value; the binary form below follows
        // the same rule.
        rgb = number() ? 0 : 0xFFFFFF;
      } else if (kind == '3') {
        const long r = number(), g = number(), b = number();
        rgb = ULONG(r << 16 | g << 8 | b);
      } else if (kind == '4') {
        // Each row is padded to whole bytes: a width of 10 takes 2 bytes, so pixel (9, 1) is in
        // byte at + 2 + 1, and the shift 7 - 1 = 6 picks its bit.
        const std::size_t index = at + std::size_t(y) * ((image.width + 7) / 8) + std::size_t(x / 8);
        if (index >= data.size()) throw std::runtime_error("short PBM " + path);
        rgb = ((BYTE(data[index]) >> (7 - x % 8)) & 1) ? 0 : 0xFFFFFF;
      } else if (kind == '6') {
        const std::size_t index = at + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
        // Tests the last of the three bytes, so a file ending in the middle of a pixel is rejected
        // before it is read.
        if (index + 2 >= data.size()) throw std::runtime_error("short PPM " + path);
        rgb = ULONG(BYTE(data[index])) << 16 | ULONG(BYTE(data[index + 1])) << 8 | BYTE(data[index + 2]);
      } else {
        throw std::runtime_error("unsupported PNM kind in " + path);
      }
      image.pixels.push_back(rgb);
    }
  }
  if (image.pixels.size() != count) throw std::runtime_error("short image " + path);
  return image;
}

}  // namespace platformgdi_testing
