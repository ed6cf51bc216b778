/*
 * Plays a page's recorded operations onto one band of the page, a surface whose top left pixel
 * sits at a given page position. PlayBand cuts an operation down to what shows in the band, skips
 * it if nothing does, and hands the rest to a Player made for that operation alone. The Player
 * moves page coordinates to band coordinates, builds the clip, brushes and paths, and offers the
 * drawing to the driver's hooked calls first. When a driver call is not hooked or returns false,
 * the work passes to a simpler driver call or to the engine, so a refusal is not yet a failure.
 */
#include "host/playback.h"

#include <algorithm>
#include <memory>

#include "path.h"
#include "platformgdi/engine.h"
#include "platformgdi/fonts.h"

namespace platform::gdi {

namespace {

// These deleters pair an engine object with the call that frees it, so the many early returns in
// the drawing chains below release what they made.
struct ClipDeleter {
  void operator()(CLIPOBJ* pco) const { EngDeleteClip(pco); }
};
struct PathDeleter {
  void operator()(PATHOBJ* ppo) const { EngDeletePath(ppo); }
};
struct BrushDeleter {
  void operator()(BRUSHOBJ* pbo) const { DeleteBrush(pbo); }
};
struct XlateDeleter {
  void operator()(XLATEOBJ* pxlo) const { DeleteXlate(pxlo); }
};
struct XformDeleter {
  void operator()(XFORMOBJ* pxo) const { DeleteXform(pxo); }
};
struct StringDeleter {
  void operator()(STROBJ* pstro) const { DeleteString(pstro); }
};
using ClipPtr = std::unique_ptr<CLIPOBJ, ClipDeleter>;
using PathPtr = std::unique_ptr<PATHOBJ, PathDeleter>;
using BrushPtr = std::unique_ptr<BRUSHOBJ, BrushDeleter>;

// Takes page coordinates to band coordinates by subtracting the band's origin: with the origin at
// y = 512, a rectangle from 700 to 800 becomes 188 to 288.
RECTL Shift(RECTL r, POINTL by) { return {r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y}; }

// Shared edges count as inside, so a rectangle that ends exactly at the surface's right or bottom
// edge still passes.
bool Inside(const RECTL& inner, const RECTL& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A COLORREF in the device palette's RGB layout, or else in the surface's format.
ULONG TargetColor(const SURFOBJ* so, COLORREF color, ULONG paletteMode) {
  // A COLORREF holds red in its low byte, while the 24 and 32-bit results below hold it in the
  // high one: pure red 0x0000FF becomes 0xFF0000.
  const ULONG r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  if (paletteMode == PAL_RGB) return color & 0xFFFFFF;
  if (paletteMode == PAL_BGR) return (r << 16) | (g << 8) | b;
  // Integer weights that add up to 1000, so white gives exactly 255. Pure red gives 255 * 299 /
  // 1000 = 76, which is below 128 and so turns to 0 at four bits or one.
  const ULONG luminance = (r * 299 + g * 587 + b * 114) / 1000;
  switch (BitsPerPixel(so->iBitmapFormat)) {
    case 24:
    case 32:
      return (r << 16) | (g << 8) | b;
    case 16:
      // Five bits for each channel, with the top bit left clear: pure red is 31 << 10, or 0x7C00.
      return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case 8:
      return luminance;
    case 4:
      return luminance >= 128 ? 15 : 0;
    default:
      return luminance >= 128 ? 1 : 0;
  }
}

// The translation of an image's colours to the target: a 24-bit image's by the engine, a one-bit
// image's two colours as the target takes colours.
class ImageXlate {
 public:
  ImageXlate(const PlaybackTarget& t, const Image& image) {
    if (image.format != BMF_1BPP) {
      // Any format other than one bit is taken as 24-bit colour here.
      engine_.reset(CreateXlate(nullptr, BMF_24BPP, nullptr, t.so->iBitmapFormat));
      return;
    }
    // The pixel's bit is the index into this table, so the two colours are converted once here and
    // not for each pixel.
    for (int i = 0; i < 2; ++i) table_[i] = TargetColor(t.so, image.colors[i], t.paletteMode);
    mono_.flXlate = XO_TABLE;
    mono_.iSrcType = PAL_INDEXED;
    mono_.cEntries = 2;
    // The object points into itself: the table must stay at this address for as long as the
    // translation is in use.
    mono_.pulXlate = table_;
  }
  // A copy would keep pulXlate pointing at the table of the object it was copied from, so copying
  // is ruled out.
  ImageXlate(const ImageXlate&) = delete;
  ImageXlate& operator=(const ImageXlate&) = delete;
  XLATEOBJ* get() { return engine_ ? engine_.get() : &mono_; }

 private:
  std::unique_ptr<XLATEOBJ, XlateDeleter> engine_;
  ULONG table_[2] = {};
  XLATEOBJ mono_{};
};

// A brush for one call with what it is made of: a pattern brush's bitmap and its translation
// to the target live as long as the brush, which the driver may realize at any point of the call.
struct PlayedBrush {
  // Members are destroyed in reverse order, so the brush goes first, then the translation and the
  // bitmap it was made from. Keep brush last. Holding the other two by pointer also keeps their
  // addresses fixed when a PlayedBrush is moved.
  std::unique_ptr<SharedImage> pattern;
  std::unique_ptr<ImageXlate> xlate;
  BrushPtr brush;
  BRUSHOBJ* get() const { return brush.get(); }
};

// A pattern brush without a pattern, and a null brush, both end up in the solid case. Callers
// therefore test for kNull themselves before they paint with the result.
PlayedBrush MakeBrush(const PlaybackTarget& t, const LogBrush& brush) {
  SURFOBJ* target = t.so;
  const auto color = [&t](COLORREF c) { return TargetColor(t.so, c, t.paletteMode); };
  PlayedBrush played;
  if (brush.kind == LogBrush::Kind::kPattern && brush.pattern) {
    played.pattern = std::make_unique<SharedImage>(brush.pattern);
    played.xlate = std::make_unique<ImageXlate>(t, *brush.pattern);
    played.brush.reset(CreatePatternBrush(target, played.pattern->Surface(), played.xlate->get()));
  } else if (brush.kind == LogBrush::Kind::kHatch) {
    // The gaps between hatch lines are given as white.
    played.brush.reset(CreateHatchBrush(target, brush.hatch, color(brush.color), color(0xFFFFFF)));
  } else {
    played.brush.reset(CreateSolidBrush(target, color(brush.color)));
  }
  return played;
}

// Builds an engine path from figures in page coordinates, moved by `by` whole pixels. Points are
// in sixteenths of a pixel, hence the factor 16: an origin of 10 pixels takes 160 from each x.
PathPtr MakePath(const std::vector<DeviceFigure>& figures, POINTL by) {
  PathPtr path(EngCreatePath());
  const FIX dx = by.x * 16, dy = by.y * 16;
  for (const DeviceFigure& figure : figures) {
    // An empty figure has no first point, and points[0] below would read past the end.
    if (figure.points.empty()) continue;
    std::vector<POINTFIX> points;
    for (POINTFIX p : figure.points) points.push_back({p.x - dx, p.y - dy});
    PATHOBJ_bMoveTo(path.get(), points[0]);
    if (points.size() > 1) PATHOBJ_bPolyLineTo(path.get(), points.data() + 1, ULONG(points.size() - 1));
    if (figure.closed) PATHOBJ_bCloseFigure(path.get());
  }
  return path;
}

// The polygons handed in are already in band coordinates, so the path is made with no shift.
PathPtr PathOfPolygons(const std::vector<Polygon>& polygons) {
  std::vector<DeviceFigure> figures;
  for (const Polygon& polygon : polygons) figures.push_back({polygon.points, polygon.closed});
  return MakePath(figures, {0, 0});
}

// One operation on one band: the clip made for it and the chains.
class Player {
 public:
  // Holds references to the target and the operation, so both must outlive the Player. `visible`
  // is moved into the member, which is why the body reads visible_ and not the parameter.
  Player(const PlaybackTarget& target, const Operation& op, POINTL origin, std::vector<RECTL> visible)
      : t_(target), op_(op), origin_(origin), visible_(std::move(visible)), clip_(EngCreateClip()) {
    const RECTL bounds = Shift(op.bounds, origin);
    const RECTL surface{0, 0, target.so->sizlBitmap.cx, target.so->sizlBitmap.cy};
    // With no recorded clip and the whole operation on the surface, there is nothing to cut and
    // the driver is given a trivial clip. Otherwise the visible rectangles, already cut to the
    // band and the bounds, do the clipping.
    if (op.clip.empty() && Inside(bounds, surface))
      SetClipTrivial(clip_.get(), bounds);
    else
      SetClipRectangles(clip_.get(), visible_);
    // Page position (0, 0) seen from the band, so patterns and hatches run on without a seam from
    // band to band. For a band starting at y = 512 this is y = -512.
    brushOrigin_ = {-origin.x, -origin.y};
    // The low byte of the mix is the foreground, the high byte the background. A transparent
    // operation leaves the background as it is: R2_COPYPEN gives 0x0B0D, and 0x0D0D when opaque.
    const ULONG background = op.opaque ? op.rop2 : R2_NOP;
    mix_ = (background << 8) | op.rop2;
  }

  bool Play() {
    // The overload of Draw is chosen at compile time, so a new kind of operation does not build
    // until it has one.
    return std::visit([this](const auto& what) { return Draw(what); }, op_.what);
  }

 private:
  template <class F>
  F Hooked(FLONG hook, ULONG index) const {
    // Null unless the target's hook bit is set, even if the driver has the function; callers test
    // the result and move on down their chain.
    return (t_.hooks & hook) != 0 ? t_.driver->Get<F>(index) : nullptr;
  }

  // Plain blits, image blits with other ROPs and text bars share this chain. The result is false
  // only when the engine's own blit fails after the driver was passed over or refused.
  bool BitBltChain(SURFOBJ* source, XLATEOBJ* xlate, RECTL rect, POINTL* sourcePoint, BRUSHOBJ* brush, ROP4 rop4,
                   CLIPOBJ* clip) {
    if (auto drv = Hooked<PFN_DrvBitBlt>(HOOK_BITBLT, INDEX_DrvBitBlt))
      if (drv(t_.so, source, nullptr, clip, xlate, &rect, sourcePoint, nullptr, brush, &brushOrigin_, rop4))
        return true;
    return EngBitBlt(t_.so, source, nullptr, clip, xlate, &rect, sourcePoint, nullptr, brush, &brushOrigin_, rop4);
  }

  bool Draw(const BlitOp& blit) {
    // A ROP that needs a pattern has nothing to paint with under a null brush, which counts as
    // done. A ROP that ignores the pattern still runs.
    if (op_.brush.kind == LogBrush::Kind::kNull && RopUsesPattern(blit.rop3)) return true;
    PlayedBrush brush = MakeBrush(t_, op_.brush);
    // A ROP4 holds one ROP3 for each state of a mask. There is no mask, so both bytes are the
    // same: 0xF0 becomes 0xF0F0.
    return BitBltChain(nullptr, nullptr, Shift(blit.rect, origin_), nullptr, brush.get(),
                       ROP4(blit.rop3) | (ROP4(blit.rop3) << 8), clip_.get());
  }

  bool Draw(const ImageOp& image) {
    SURFOBJ* source = image.image->Surface();
    ImageXlate xlate(t_, image.image->Bits());
    RECTL rect = Shift(image.rect, origin_);
    RECTL sourceRect = image.source;
    // Signed sizes are compared, so a mirrored image is not one to one even when its pixel counts
    // match, and takes the stretching route.
    const bool oneToOne = rect.right - rect.left == sourceRect.right - sourceRect.left &&
                          rect.bottom - rect.top == sourceRect.bottom - sourceRect.top;
    const ROP4 rop4 = ROP4(image.rop3) | (ROP4(image.rop3) << 8);
    if (oneToOne) {
      POINTL from{sourceRect.left, sourceRect.top};
      if (image.rop3 != ROP3_SRCCOPY) return BitBltChain(source, xlate.get(), rect, &from, nullptr, rop4, clip_.get());
      if (auto drv = Hooked<PFN_DrvCopyBits>(HOOK_COPYBITS, INDEX_DrvCopyBits))
        if (drv(t_.so, source, clip_.get(), xlate.get(), &rect, &from)) return true;
      if (auto drv = Hooked<PFN_DrvBitBlt>(HOOK_BITBLT, INDEX_DrvBitBlt))
        if (drv(t_.so, source, nullptr, clip_.get(), xlate.get(), &rect, &from, nullptr, nullptr, nullptr, 0xCCCC))
          return true;
      return EngCopyBits(t_.so, source, clip_.get(), xlate.get(), &rect, &from);
    }
    if (image.rop3 == ROP3_SRCCOPY) {
      if (auto drv = Hooked<PFN_DrvStretchBlt>(HOOK_STRETCHBLT, INDEX_DrvStretchBlt))
        if (drv(t_.so, source, nullptr, clip_.get(), xlate.get(), nullptr, &brushOrigin_, &rect, &sourceRect, nullptr,
                image.stretchMode))
          return true;
      return EngStretchBlt(t_.so, source, nullptr, clip_.get(), xlate.get(), nullptr, &brushOrigin_, &rect, &sourceRect,
                           nullptr, image.stretchMode);
    }
    // Other ROPs: stretched to a bitmap of the target's size first, then blitted.
    const SIZEL size{std::abs(rect.right - rect.left), std::abs(rect.bottom - rect.top)};
    HSURF temporary = EngCreateBitmap(size, 0, source->iBitmapFormat, BMF_TOPDOWN, nullptr);
    if (temporary == nullptr) return false;
    SURFOBJ* stretched = EngLockSurface(temporary);
    RECTL whole{0, 0, size.cx, size.cy};
    // The temporary bitmap has the source's format and no translation is passed here, so colours
    // are translated once, in the blit that follows.
    bool ok = EngStretchBlt(stretched, source, nullptr, nullptr, nullptr, nullptr, nullptr, &whole, &sourceRect,
                            nullptr, image.stretchMode);
    POINTL from{0, 0};
    ok = ok && BitBltChain(stretched, xlate.get(), rect, &from, nullptr, rop4, clip_.get());
    // Reached whether or not the drawing worked, so the temporary is freed either way; the lock is
    // given up before the surface is deleted.
    EngUnlockSurface(stretched);
    EngDeleteSurface(temporary);
    return ok;
  }

  bool Draw(const LineOp& line) {
    if (op_.pen.style == PS_NULL) return true;
    PlayedBrush pen = MakeBrush(t_, {LogBrush::Kind::kSolid, op_.pen.color});
    RECTL bounds = Shift(op_.bounds, origin_);
    // DrvLineTo takes whole pixels and has no line attributes, so only a solid pen of width 0 can
    // go this way.
    if (op_.pen.width == 0 && op_.pen.style == PS_SOLID)
      if (auto drv = Hooked<PFN_DrvLineTo>(HOOK_LINETO, INDEX_DrvLineTo))
        if (drv(t_.so, clip_.get(), pen.get(), line.from.x - origin_.x, line.from.y - origin_.y, line.to.x - origin_.x,
                line.to.y - origin_.y, &bounds, mix_))
          return true;
    // Left in page coordinates, since StrokeChain takes the band's origin off when it makes the
    // path.
    const std::vector<DeviceFigure> figures{
        {{{line.from.x * 16, line.from.y * 16}, {line.to.x * 16, line.to.y * 16}}, false}};
    return StrokeChain(figures);
  }

  bool Draw(const PathOp& path) {
    // One call can do both only if both would draw something. If the driver refuses, the fill and
    // the stroke are done apart with a path made afresh.
    if (path.fill && path.stroke && op_.brush.kind != LogBrush::Kind::kNull && op_.pen.style != PS_NULL) {
      if (auto drv = Hooked<PFN_DrvStrokeAndFillPath>(HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath)) {
        PathPtr ppo = MakePath(path.figures, origin_);
        PlayedBrush pen = MakeBrush(t_, {LogBrush::Kind::kSolid, op_.pen.color});
        PlayedBrush brush = MakeBrush(t_, op_.brush);
        LINEATTRS attrs = LineAttributes();
        std::unique_ptr<XFORMOBJ, XformDeleter> xform(CreateXform(op_.world));
        if (drv(t_.so, ppo.get(), clip_.get(), xform.get(), pen.get(), &attrs, brush.get(), &brushOrigin_, mix_,
                path.winding ? FP_WINDINGMODE : FP_ALTERNATEMODE))
          return true;
      }
    }
    bool ok = true;
    if (path.fill && op_.brush.kind != LogBrush::Kind::kNull) {
      PathPtr ppo = MakePath(path.figures, origin_);
      PlayedBrush brush = MakeBrush(t_, op_.brush);
      ok = FillChain(ppo.get(), brush.get(), path.winding);
    }
    // The stroke comes after the fill so that the outline lies on top. StrokeChain stands first in
    // the expression, so it runs even when the fill failed.
    if (path.stroke) ok = StrokeChain(path.figures) && ok;
    return ok;
  }

  // Text: the driver's DrvTextOut with glyphs of the mode it asks for, else the engine's. Underline
  // and strike-out go to a driver that draws them (GCAPS_HORIZSTRIKE); else the engine draws them.
  bool Draw(const TextOp& text) {
    FONTOBJ* pfo = text.font.get();
    ULONG mode = FO_GLYPHBITS;
    // Asked of the driver directly, without a hook bit; any answer other than FO_PATHOBJ leaves
    // glyph bitmaps.
    if (auto glyphMode = t_.driver->Get<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode))
      if (glyphMode(t_.so->dhpdev, pfo) == FO_PATHOBJ) mode = FO_PATHOBJ;
    const POINTL origin{text.origin.x - origin_.x, text.origin.y - origin_.y};
    std::unique_ptr<STROBJ, StringDeleter> string(CreateString(pfo, origin, text.text.data(), ULONG(text.text.size()),
                                                               text.dx.empty() ? nullptr : text.dx.data(), mode));
    if (!string) return false;
    PlayedBrush fore = MakeBrush(t_, {LogBrush::Kind::kSolid, text.fore});
    PlayedBrush back = MakeBrush(t_, {LogBrush::Kind::kSolid, text.back});
    RECTL opaque = text.opaque ? Shift(*text.opaque, origin_) : RECTL{};
    RECTL* prclOpaque = text.opaque ? &opaque : nullptr;
    std::vector<RECTL> extra;
    for (const RECTL& bar : text.bars) extra.push_back(Shift(bar, origin_));
    // The list of extra rectangles carries no count: an empty rectangle marks its end. The loop
    // over bars below stops at text.bars.size() and so does not paint it.
    extra.push_back({0, 0, 0, 0});
    RECTL* prclExtra = text.bars.empty() ? nullptr : extra.data();
    constexpr MIX kCopy = R2_COPYPEN | (R2_COPYPEN << 8);
    if (auto drv = Hooked<PFN_DrvTextOut>(HOOK_TEXTOUT, INDEX_DrvTextOut)) {
      const bool driverBars = (t_.caps & GCAPS_HORIZSTRIKE) != 0;
      if (drv(t_.so, string.get(), pfo, clip_.get(), driverBars ? prclExtra : nullptr, prclOpaque, fore.get(),
              back.get(), &brushOrigin_, kCopy)) {
        bool ok = true;
        // The driver has drawn the glyphs but was not given the bars, so they are blitted here in
        // the text colour. If the driver refuses the text, EngTextOut gets the bars whatever the
        // capabilities say.
        for (std::size_t i = 0; !driverBars && i < text.bars.size(); ++i)
          ok = BitBltChain(nullptr, nullptr, extra[i], nullptr, fore.get(), 0xF0F0, clip_.get()) && ok;
        return ok;
      }
    }
    return EngTextOut(t_.so, string.get(), pfo, clip_.get(), prclExtra, prclOpaque, fore.get(), back.get(),
                      &brushOrigin_, kCopy);
  }

  // A width above 0 makes a geometric line, whose lengths are read as floats (.e); width 0 makes a
  // cosmetic one, read as integers (.l). The two must not be mixed. A dashed pen of width 5 gets
  // dashes of 15 and gaps of 5.
  LINEATTRS LineAttributes() {
    LINEATTRS attrs{};
    if (op_.pen.width > 0) {
      attrs.fl = LA_GEOMETRIC;
      attrs.elWidth.e = FLOATL(op_.pen.width);
      attrs.iJoin = JOIN_ROUND;
      attrs.iEndCap = ENDCAP_ROUND;
      attrs.eMiterLimit = 10;
      if (op_.pen.style == PS_DASH) {
        style_[0].e = FLOATL(op_.pen.width * 3);
        style_[1].e = FLOATL(op_.pen.width);
      }
    } else {
      attrs.elWidth.l = 1;
      if (op_.pen.style == PS_DASH) {
        style_[0].l = 6;
        style_[1].l = 2;
      }
    }
    if (op_.pen.style == PS_DASH) {
      attrs.fl |= LA_STYLED;
      attrs.cstyle = 2;
      // The result points at the Player's own style_ array, so it is valid only while the Player
      // lives.
      attrs.pstyle = style_;
    }
    return attrs;
  }

  // Tries the driver's stroke, then lets the engine stroke cosmetic lines. Geometric lines are
  // widened to an outline and sent through FillChain, so a driver that can fill but not stroke
  // still draws them.
  bool StrokeChain(const std::vector<DeviceFigure>& figures) {
    if (op_.pen.style == PS_NULL) return true;
    PathPtr ppo = MakePath(figures, origin_);
    PlayedBrush pen = MakeBrush(t_, {LogBrush::Kind::kSolid, op_.pen.color});
    LINEATTRS attrs = LineAttributes();
    // The world transform with the band's shift, so widening happens in world units.
    XFORML world = op_.world;
    // The path was moved by the same origin in MakePath. Path and transform have to move together,
    // or undoing the transform would give the wrong world points.
    world.eDx -= FLOATL(origin_.x);
    world.eDy -= FLOATL(origin_.y);
    std::unique_ptr<XFORMOBJ, XformDeleter> xform(CreateXform(world));
    if (auto drv = Hooked<PFN_DrvStrokePath>(HOOK_STROKEPATH, INDEX_DrvStrokePath))
      if (drv(t_.so, ppo.get(), clip_.get(), xform.get(), pen.get(), &brushOrigin_, &attrs, mix_)) return true;
    if ((attrs.fl & LA_GEOMETRIC) == 0)
      return EngStrokePath(t_.so, ppo.get(), clip_.get(), xform.get(), pen.get(), &brushOrigin_, &attrs, mix_);
    std::vector<Polygon> outline;
    if (!Geometric(outline, Flatten(ppo.get()), xform.get(), attrs)) return false;
    PathPtr widened = PathOfPolygons(outline);
    // Filled by the winding rule so that overlapping parts of the outline stay painted; alternate
    // filling would leave holes where they cross.
    return FillChain(widened.get(), pen.get(), true);
  }

  // Tries the driver with the path itself, then turns the path into a clip region and paints that:
  // DrvPaint, DrvBitBlt, then EngPaint. `ppo` must be in band coordinates.
  bool FillChain(PATHOBJ* ppo, BRUSHOBJ* brush, bool winding) {
    if (auto drv = Hooked<PFN_DrvFillPath>(HOOK_FILLPATH, INDEX_DrvFillPath))
      if (drv(t_.so, ppo, clip_.get(), brush, &brushOrigin_, mix_, winding ? FP_WINDINGMODE : FP_ALTERNATEMODE))
        return true;
    // The path's pixels within the visible part: the region the rest of the chain paints.
    const RECTL surface{0, 0, t_.so->sizlBitmap.cx, t_.so->sizlBitmap.cy};
    std::vector<RECTL> region;
    for (const RECTL& span : FillSpans(Flatten(ppo), winding, surface))
      for (const RECTL& visible : visible_)
        if (RECTL piece = Intersect(span, visible); !IsEmpty(piece)) region.push_back(piece);
    // A path that covers no visible pixel is a success with nothing to draw.
    if (region.empty()) return true;
    ClipPtr clip(EngCreateClip());
    SetClipRectangles(clip.get(), region);
    if (auto drv = Hooked<PFN_DrvPaint>(HOOK_PAINT, INDEX_DrvPaint))
      if (drv(t_.so, clip.get(), brush, &brushOrigin_, mix_)) return true;
    if (auto drv = Hooked<PFN_DrvBitBlt>(HOOK_BITBLT, INDEX_DrvBitBlt)) {
      RECTL bounds = clip->rclBounds;
      // The blit takes a ROP4 in place of a mix, so each byte of the mix is converted by itself,
      // background to the high byte and foreground to the low.
      const ROP4 rop4 = (ROP4(Rop3OfMix(mix_ >> 8)) << 8) | Rop3OfMix(mix_ & 0xFF);
      if (drv(t_.so, nullptr, nullptr, clip.get(), nullptr, &bounds, nullptr, nullptr, brush, &brushOrigin_, rop4))
        return true;
    }
    return EngPaint(t_.so, clip.get(), brush, &brushOrigin_, mix_);
  }

  const PlaybackTarget& t_;
  const Operation& op_;
  POINTL origin_;
  std::vector<RECTL> visible_;  // band coordinates
  ClipPtr clip_;
  POINTL brushOrigin_{};
  MIX mix_ = 0;
  // Backing store for LINEATTRS::pstyle: dash length, then gap.
  FLOAT_LONG style_[2]{};
};

}  // namespace

// Returns false if any operation failed, but still plays the ones after it. `origin` is the band's
// top left in page pixels, and the surface's size sets the band's extent.
bool PlayBand(const DisplayList& page, const PlaybackTarget& target, POINTL origin) {
  const RECTL band{origin.x, origin.y, origin.x + target.so->sizlBitmap.cx, origin.y + target.so->sizlBitmap.cy};
  bool ok = true;
  for (const Operation& op : page) {
    std::vector<RECTL> visible;
    // An empty clip list means the operation is not clipped, so the band itself stands in for it.
    const std::vector<RECTL> areas = op.clip.empty() ? std::vector<RECTL>{band} : op.clip;
    for (const RECTL& area : areas) {
      // For a band from y = 512 to 768, an operation with bounds 700 to 800 keeps 700 to 768,
      // stored as 188 to 256 once shifted. Bounds must cover all the operation touches, as
      // anything beyond them may be cut off or culled.
      const RECTL piece = Intersect(Intersect(area, band), op.bounds);
      if (!IsEmpty(piece)) visible.push_back(Shift(piece, origin));
    }
    if (visible.empty()) continue;  // culled: nothing of it shows in this band
    Player player(target, op, origin, std::move(visible));
    ok = player.Play() && ok;
  }
  return ok;
}

}  // namespace platform::gdi
