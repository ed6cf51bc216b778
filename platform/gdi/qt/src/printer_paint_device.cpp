#include "platformgdi_qt/printer_paint_device.h"

#include <QPainterPath>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>
#include <algorithm>
#include <cmath>

namespace platform::gdi::qt {

namespace {

// Source AND destination: a picture that only darkens.
constexpr BYTE kRop3SourceAnd = 0x88;

COLORREF ColorRef(const QColor& c) { return COLORREF(c.red() | c.green() << 8 | c.blue() << 16); }

// Qt's hatch patterns as the DC's hatch styles.
std::optional<ULONG> Hatch(Qt::BrushStyle style) {
  switch (style) {
    case Qt::HorPattern:
      return HS_HORIZONTAL;
    case Qt::VerPattern:
      return HS_VERTICAL;
    case Qt::FDiagPattern:
      return HS_FDIAGONAL;
    case Qt::BDiagPattern:
      return HS_BDIAGONAL;
    case Qt::CrossPattern:
      return HS_CROSS;
    case Qt::DiagCrossPattern:
      return HS_DIAGCROSS;
    default:
      return std::nullopt;
  }
}

// Whether a composition mode darkens what lies beneath as the DC's mask mix does.
bool Masks(QPainter::CompositionMode mode) {
  return mode == QPainter::CompositionMode_Darken || mode == QPainter::CompositionMode_Multiply;
}

// A texture brush as the DC's pattern: the tile at the device's resolution, shifted so that the
// DC's tiling from the page's corner puts it where `toDevice` (texture pixels to device pixels)
// does. Nothing for a null texture or a turned or sheared one.
std::shared_ptr<Image> DevicePattern(const QImage& texture, const QTransform& toDevice) {
  constexpr int kLargest = 4096;  // the engine's largest pattern
  if (texture.isNull() || toDevice.m12() != 0 || toDevice.m21() != 0 || toDevice.m11() == 0 || toDevice.m22() == 0)
    return nullptr;
  const int tw = texture.width(), th = texture.height();
  const double sx = toDevice.m11(), sy = toDevice.m22();
  const int w = std::clamp(int(std::lround(std::abs(sx) * tw)), 1, kLargest);
  const int h = std::clamp(int(std::lround(std::abs(sy) * th)), 1, kLargest);
  const QPointF origin = toDevice.map(QPointF(0, 0));
  const long ox = std::lround(origin.x()), oy = std::lround(origin.y());
  auto mod = [](long value, long period) { return int(((value % period) + period) % period); };
  // The texture pixel under a device pixel of the tile: its place in the period from the origin,
  // counted against the texture's direction when the scale is negative.
  auto source = [](int offset, int period, int size, bool reversed) {
    const double within = (offset + 0.5) * size / period;
    const int pixel = std::clamp(int(within), 0, size - 1);
    return reversed ? (size - 1 - pixel + size) % size : pixel;
  };
  const QImage rgb = texture.convertToFormat(QImage::Format_RGB32);
  auto pattern = std::make_shared<Image>();
  pattern->width = w;
  pattern->height = h;
  const std::size_t stride = ImageStride(*pattern);
  pattern->bgr.resize(stride * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    // A negative scale runs the texture backwards from the origin: its first row lies just before.
    const int ty = source(mod(y - oy, h), h, th, sy < 0);
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(ty));
    BYTE* to = pattern->bgr.data() + stride * std::size_t(y);
    for (int x = 0; x < w; ++x) {
      const QRgb pixel = row[source(mod(x - ox, w), w, tw, sx < 0)];
      to[x * 3] = BYTE(qBlue(pixel));
      to[x * 3 + 1] = BYTE(qGreen(pixel));
      to[x * 3 + 2] = BYTE(qRed(pixel));
    }
  }
  return pattern;
}

std::vector<PointD> Points(const QPolygonF& polygon) {
  std::vector<PointD> points;
  points.reserve(std::size_t(polygon.size()));
  for (const QPointF& p : polygon) points.push_back({p.x(), p.y()});
  return points;
}

}  // namespace

class PrinterPaintEngine : public QPaintEngine {
 public:
  explicit PrinterPaintEngine(PrinterDc& dc)
      : QPaintEngine(PainterPaths | PrimitiveTransform | PatternBrush | PatternTransform | PixmapTransform |
                     AlphaBlend | BlendModes),
        dc_(dc) {}

  // A painter starts with a transparent background and the copy mix; the DC's own mode and mix
  // come back at the end.
  bool begin(QPaintDevice*) override {
    dcBkMode_ = dc_.SetBkMode(TRANSPARENT);
    dcRop2_ = dc_.SetRop2(int(R2_COPYPEN));
    masking_ = false;
    brushOrigin_ = {};
    return true;
  }
  bool end() override {
    if (clipped_) dc_.SetClipRects({});
    clipped_ = clippedAway_ = false;
    dc_.SetBkMode(dcBkMode_);
    dc_.SetRop2(dcRop2_);
    return true;
  }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    if (state.state() & DirtyPen) pen_ = state.pen();
    if (state.state() & DirtyBrush) brush_ = state.brush();
    if (state.state() & DirtyTransform) transform_ = state.transform();
    if (state.state() & DirtyBrushOrigin) brushOrigin_ = state.brushOrigin();
    if (state.state() & DirtyCompositionMode) {
      masking_ = Masks(state.compositionMode());
      dc_.SetRop2(int(masking_ ? R2_MASKPEN : R2_COPYPEN));
    }
    if (state.state() & DirtyBackgroundMode)
      dc_.SetBkMode(state.backgroundMode() == Qt::OpaqueMode ? OPAQUE : TRANSPARENT);
    if (state.state() & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) UpdateClip(*state.painter());
  }

  void drawPath(const QPainterPath& path) override {
    Fill(path.toFillPolygons(transform_), brush_, path.fillRule());
    Stroke(path);
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
    if (mode == PolylineMode) return Stroke(path);
    if (mode != OddEvenMode) path.setFillRule(Qt::WindingFill);
    path.closeSubpath();
    drawPath(path);
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    QPainterPath path;
    path.addText(p, item.font(), item.text());
    Fill(path.toFillPolygons(transform_), QBrush(pen_.color()), Qt::WindingFill);
  }

  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override {
    drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
  }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override {
    if (clippedAway_) return;
    const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
    auto bits = std::make_shared<Image>();
    bits->width = rgb.width();
    bits->height = rgb.height();
    const std::size_t stride = (std::size_t(rgb.width()) * 3 + 3) / 4 * 4;
    bits->bgr.resize(stride * std::size_t(rgb.height()));
    // Format_BGR888 holds red first in memory; the DC's rows hold blue first.
    for (int y = 0; y < rgb.height(); ++y) {
      const uchar* from = rgb.constScanLine(y);
      BYTE* to = bits->bgr.data() + stride * std::size_t(y);
      for (int x = 0; x < rgb.width(); ++x) {
        to[x * 3] = from[x * 3 + 2];
        to[x * 3 + 1] = from[x * 3 + 1];
        to[x * 3 + 2] = from[x * 3];
      }
    }
    const QRect target = transform_.mapRect(r).toRect();
    const QRect from = source.toRect();
    dc_.StretchDIBits({target.left(), target.top(), target.left() + target.width(), target.top() + target.height()},
                      {from.left(), from.top(), from.left() + from.width(), from.top() + from.height()}, bits,
                      BYTE(masking_ ? kRop3SourceAnd : ROP3_SRCCOPY));
  }

 private:
  // The painter's clip (rectangles and paths, as the painter has combined them) in device pixels
  // as the DC's clip rectangles. The DC takes no rectangles as no clipping, so a clip with
  // nothing left in it is kept here and draws nothing.
  void UpdateClip(const QPainter& painter) {
    clipped_ = painter.hasClipping();
    clippedAway_ = false;
    if (!clipped_) return dc_.SetClipRects({});
    const QPainterPath clip = painter.deviceTransform().map(painter.clipPath());
    std::vector<RECTL> rects;
    for (const QRect& r : QRegion(clip.toFillPolygon().toPolygon(), clip.fillRule()))
      rects.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    clippedAway_ = rects.empty();
    dc_.SetClipRects(rects);
  }

  void Fill(const QList<QPolygonF>& polygons, const QBrush& brush, Qt::FillRule rule) {
    if (clippedAway_ || brush.style() == Qt::NoBrush || polygons.isEmpty()) return;
    LogBrush logBrush{LogBrush::Kind::kSolid, ColorRef(brush.color())};
    if (const auto hatch = Hatch(brush.style())) logBrush = {LogBrush::Kind::kHatch, ColorRef(brush.color()), *hatch};
    if (brush.style() == Qt::TexturePattern) {
      // The painter tiles the texture from its brush origin, through the brush's own transform.
      const QTransform toDevice =
          brush.transform() * QTransform::fromTranslate(brushOrigin_.x(), brushOrigin_.y()) * transform_;
      if (auto pattern = DevicePattern(brush.textureImage(), toDevice))
        logBrush = {LogBrush::Kind::kPattern, 0, 0, std::move(pattern)};
    }
    dc_.SelectBrush(logBrush);
    dc_.SetPolyFillMode(rule == Qt::WindingFill ? WINDING : ALTERNATE);
    for (const QPolygonF& polygon : polygons) dc_.Polygon(Points(polygon), true, false);
  }

  void Stroke(const QPainterPath& path) {
    if (clippedAway_ || pen_.style() == Qt::NoPen) return;
    const bool cosmetic = pen_.style() == Qt::SolidLine && (pen_.widthF() <= 1 || pen_.isCosmetic()) &&
                          pen_.brush().style() == Qt::SolidPattern;
    if (cosmetic) {
      dc_.SelectPen({PS_SOLID, 0, ColorRef(pen_.color())});
      for (const QPolygonF& polygon : path.toSubpathPolygons(transform_)) dc_.Polygon(Points(polygon), false, true);
      return;
    }
    // Wide and dashed pens: the outline Qt makes of the stroke, filled with the pen's colour.
    QPainterPathStroker stroker(pen_);
    QPainterPath outline = stroker.createStroke(path);
    Fill(outline.toFillPolygons(transform_), QBrush(pen_.color()), Qt::WindingFill);
  }

  PrinterDc& dc_;
  QPen pen_;
  QBrush brush_;
  QTransform transform_;
  QPointF brushOrigin_;
  bool masking_ = false;      // a darkening composition mode: the mask mix
  bool clipped_ = false;      // the DC holds the painter's clip
  bool clippedAway_ = false;  // the painter's clip is empty
  int dcBkMode_ = OPAQUE;     // the DC's background mode before the painter began
  int dcRop2_ = int(R2_COPYPEN);
};

PrinterPaintDevice::PrinterPaintDevice(PrinterDc& dc) : dc_(dc), engine_(std::make_unique<PrinterPaintEngine>(dc)) {}
PrinterPaintDevice::~PrinterPaintDevice() = default;

QPaintEngine* PrinterPaintDevice::paintEngine() const { return engine_.get(); }

int PrinterPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return dc_.DeviceCaps(HORZRES);
    case PdmHeight:
      return dc_.DeviceCaps(VERTRES);
    case PdmWidthMM:
      return dc_.DeviceCaps(HORZSIZE);
    case PdmHeightMM:
      return dc_.DeviceCaps(VERTSIZE);
    case PdmNumColors:
      return dc_.DeviceCaps(NUMCOLORS) > 0 ? dc_.DeviceCaps(NUMCOLORS) : INT_MAX;
    case PdmDepth:
      return dc_.DeviceCaps(BITSPIXEL) * dc_.DeviceCaps(PLANES);
    case PdmDpiX:
    case PdmPhysicalDpiX:
      return dc_.DeviceCaps(LOGPIXELSX);
    case PdmDpiY:
    case PdmPhysicalDpiY:
      return dc_.DeviceCaps(LOGPIXELSY);
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return int(devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
  }
}

}  // namespace platform::gdi::qt
