#include "platformgdi_qt/printer_paint_device.h"

#include <QPainterPath>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

namespace platform::gdi::qt {

namespace {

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
                     AlphaBlend),
        dc_(dc) {}

  // A painter starts with a transparent background; the DC's own mode comes back at the end.
  bool begin(QPaintDevice*) override {
    dcBkMode_ = dc_.SetBkMode(TRANSPARENT);
    return true;
  }
  bool end() override {
    if (clipped_) dc_.SetClipRects({});
    clipped_ = clippedAway_ = false;
    dc_.SetBkMode(dcBkMode_);
    return true;
  }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    if (state.state() & DirtyPen) pen_ = state.pen();
    if (state.state() & DirtyBrush) brush_ = state.brush();
    if (state.state() & DirtyTransform) transform_ = state.transform();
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
                      BYTE(ROP3_SRCCOPY));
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
  bool clipped_ = false;      // the DC holds the painter's clip
  bool clippedAway_ = false;  // the painter's clip is empty
  int dcBkMode_ = OPAQUE;     // the DC's background mode before the painter began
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
