#pragma once

// A page as the DC recorded it: drawing operations in device pixels of the page, each with the
// clip and the colours in force when it was made. Played to the driver at EndPage.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platformgdi/printer_dc.h"

namespace platform::gdi {

// An application bitmap with the engine bitmap over its bits, made once and shared.
class PLATFORMGDI_API SharedImage {
 public:
  explicit SharedImage(std::shared_ptr<const Image> image);
  ~SharedImage();
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  SURFOBJ* Surface() const { return so_; }
  const Image& Bits() const { return *image_; }

 private:
  std::shared_ptr<const Image> image_;
  HSURF hsurf_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// A figure of a path in 28.4 page pixels.
struct DeviceFigure {
  std::vector<POINTFIX> points;
  bool closed = false;
};

// A rectangle filled with a brush by a ROP3 (PatBlt, FillRect).
struct BlitOp {
  RECTL rect{};
  BYTE rop3 = ROP3_PATCOPY;
};

// An application bitmap: `source` (in image pixels) to `rect`.
struct ImageOp {
  RECTL rect{};
  RECTL source{};
  std::shared_ptr<SharedImage> image;
  BYTE rop3 = ROP3_SRCCOPY;
  ULONG stretchMode = COLORONCOLOR;
};

struct PathOp {
  std::vector<DeviceFigure> figures;
  bool fill = false;
  bool stroke = false;
  bool winding = false;
};

struct LineOp {
  POINTL from{}, to{};
};

// A run of text in the text colour: its string object is made for each band from the font (kept
// alive by the page) and the characters; an opaque rectangle in the background colour, underline
// and strike-out bars.
struct TextOp {
  std::shared_ptr<FONTOBJ> font;
  LOGFONTW device{};  // the font in device pixels the realization was made from
  POINTL origin{};    // baseline origin
  std::u16string text;
  std::vector<INT> dx;  // advances in pixels; empty: the font's own
  std::optional<RECTL> opaque;
  std::vector<RECTL> bars;
  COLORREF fore = 0x000000;  // the text colour: glyphs and bars
  COLORREF back = 0xFFFFFF;  // the background colour: the opaque rectangle
};

struct Operation {
  std::variant<BlitOp, ImageOp, PathOp, LineOp, TextOp> what;
  RECTL bounds{};           // the pixels it may touch
  std::vector<RECTL> clip;  // empty: not clipped
  LogBrush brush;
  LogPen pen;                      // width in device pixels
  XFORML world{1, 0, 0, 1, 0, 0};  // world to device, for geometric pens
  ULONG rop2 = R2_COPYPEN;
  bool opaque = true;  // background mode
};

using DisplayList = std::vector<Operation>;

}  // namespace platform::gdi
