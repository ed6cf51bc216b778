// Drawing the page onto a QPainter in logical units (y upwards): shapes, dashed outlines traced by
// the editor itself, hatched fills and the texts of text boxes.
#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "leafwright/bezier.h"
#include "leafwright/colour_names.h"
#include "leafwright/dash_line.h"
#include "leafwright/draw_doc.h"
#include "leafwright/resources.h"
#include "leafwright/text_layout.h"
#include "platform/text.h"
#include "platformgdi_qt/catalog_fonts.h"
#include "platformgdi_qt/halftone.h"

namespace leafwright {

namespace {

constexpr std::uint32_t kPenDash = 1;
constexpr std::uint32_t kPenDot = 2;
constexpr std::uint32_t kPenDashDotDot = 4;
constexpr std::uint32_t kPenNull = 5;
constexpr std::uint32_t kBrushHatched = 2;
constexpr int kHatchCell = 8;
// Dashed lines are traced only this far past the page, so huge coordinates cost no more than the
// page.
constexpr double kTraceMargin = 16;

QColor Colour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QPointF Point(DocPoint p) { return QPointF(p.x, p.y); }

// The dash pattern of a pen style in logical units: dash, dot, dash-dot, dash-dot-dot.
std::span<const int> DashPattern(std::uint32_t style) {
  static constexpr int kDash[] = {15, 5};
  static constexpr int kDot[] = {5, 5};
  static constexpr int kDashDot[] = {15, 5, 5, 5};
  static constexpr int kDashDotDot[] = {15, 5, 5, 5, 5, 5};
  switch (style) {
    case kPenDash:
      return kDash;
    case kPenDot:
      return kDot;
    case 3:
      return kDashDot;
    case kPenDashDotDot:
      return kDashDotDot;
    default:
      return {};
  }
}

// A DashLine's dashes collected for a 1-unit pen: lines as the points the line-drawing rule steps
// through (the start drawn, the end left out, whichever way the line runs), curves as a path.
class DashCollector : public DashCanvas {
 public:
  void MoveTo(DocPoint to) override {
    current_ = to;
    curves.moveTo(Point(to));
  }
  void LineTo(DocPoint to) override {
    // The start is drawn and the end left out: the point before each step.
    DocPoint before = current_;
    WalkLine(current_, to, [&](std::int64_t, std::int64_t, DocPoint at) {
      pixels.append(QPoint(before.x, before.y));
      before = at;
    });
    current_ = to;
    curves.moveTo(Point(to));
  }
  void BezierTo(const std::array<DocPoint, 3>& p) override {
    curves.cubicTo(Point(p[0]), Point(p[1]), Point(p[2]));
    current_ = p[2];
  }
  // Strokes what was collected in a 1-unit pen of the colour.
  void Stroke(QPainter& painter, QColor colour) const {
    QPen pen(colour, 0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Each point lights the pixel below-right of it on the device, as a 1-unit line does.
    painter.drawPoints(pixels);
    painter.strokePath(curves, pen);
  }

  QPolygon pixels;
  QPainterPath curves;

 private:
  DocPoint current_;
};

// The part of the segment inside the rectangle (Liang-Barsky); false when none is.
bool ClipSegment(DocPoint& a, DocPoint& b, const QRectF& box) {
  double t0 = 0, t1 = 1;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x - box.left(), box.right() - a.x, a.y - box.top(), box.bottom() - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const DocPoint from = a;
  auto round = [](double v) { return Clamp32(std::llround(v)); };
  a = {round(from.x + t0 * dx), round(from.y + t0 * dy)};
  b = {round(from.x + t1 * dx), round(from.y + t1 * dy)};
  return true;
}

// A polyline through the dash tracer, each segment clipped to the traced area.
void TracePolyline(DashLine& dashes, std::span<const DocPoint> points, const QRectF& area) {
  bool moved = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    DocPoint a = points[i - 1], b = points[i];
    if (!ClipSegment(a, b, area)) {
      moved = false;
      continue;
    }
    if (!moved || a != points[i - 1]) dashes.MoveTo(a.x, a.y);
    dashes.LineTo(b.x, b.y);
    moved = b == points[i];
  }
}

// The area dashed lines are traced in: the page and a small margin.
QRectF TracedArea(std::int32_t pageWidth, std::int32_t pageHeight) {
  return QRectF(-pageWidth / 2.0 - kTraceMargin, -pageHeight / 2.0 - kTraceMargin, pageWidth + 2 * kTraceMargin,
                pageHeight + 2 * kTraceMargin);
}

void StrokeDashed(QPainter& painter, std::span<const DocPoint> line, std::uint32_t style, QColor colour,
                  const QRectF& traced) {
  DashCollector canvas;
  DashLine dashes(canvas, DashPattern(style));
  TracePolyline(dashes, line, traced);
  canvas.Stroke(painter, colour);
}

// The logical units one device pixel spans on the painter, across and up: more than 1 when the
// page is shown smaller than a pixel a unit.
QPointF PixelInUnits(const QPainter& painter) {
  const QTransform t = painter.deviceTransform();
  const double across = std::hypot(t.m11(), t.m12()), up = std::hypot(t.m21(), t.m22());
  return {across > 0 ? 1 / across : 1.0, up > 0 ? 1 / up : 1.0};
}

// A tile of the hatch in the brush colour on white, its cells as wide as the lines: lit cells (x, y)
// of the page's logical grid, y upwards; 0 horizontal, 1 vertical, 2 "\", 3 "/", 4 cross, 5
// diagonal cross. At a unit a pixel or larger the tile is 8 units of 1; shown smaller, its cells
// are device pixels, as many as the 8 units span (at least 2), so its lines stay a pixel wide and
// the pattern still repeats every 8 units from the page's centre.
QBrush HatchBrush(std::int32_t hatch, QColor colour, QPointF pixel) {
  const bool smaller = pixel.x() > 1 || pixel.y() > 1;
  const int cell = smaller ? std::max(2, int(std::lround(kHatchCell / std::max(pixel.x(), pixel.y())))) : kHatchCell;
  QImage tile(cell, cell, QImage::Format_RGB32);
  for (int y = 0; y < cell; ++y) {
    for (int x = 0; x < cell; ++x) {
      const bool horizontal = y == 0, vertical = x == 0;
      const bool down = (x + y) % cell == 0, up = x == y;
      bool lit = false;
      switch (hatch) {
        case 0:
          lit = horizontal;
          break;
        case 1:
          lit = vertical;
          break;
        case 2:
          lit = down;
          break;
        case 3:
          lit = up;
          break;
        case 4:
          lit = horizontal || vertical;
          break;
        default:
          lit = down || up;
          break;
      }
      tile.setPixelColor(x, y, lit ? colour : Qt::white);
    }
  }
  QBrush brush(tile);
  if (smaller) brush.setTransform(QTransform::fromScale(pixel.x(), pixel.y()));
  return brush;
}

QBrush FillBrush(const BrushRecord& brush, QPointF pixel) {
  if (brush.style == kBrushHatched) return HatchBrush(brush.hatch, Colour(brush.colour), pixel);
  return QBrush(Colour(brush.colour));
}

void FillPath(QPainter& painter, const QPainterPath& path, const BrushRecord& brush, bool semitransparent) {
  painter.save();
  // The mask-pen mix: only darker colours show through.
  if (semitransparent) painter.setCompositionMode(QPainter::CompositionMode_Darken);
  painter.fillPath(path, FillBrush(brush, PixelInUnits(painter)));
  painter.restore();
}

QRectF RectOf(const DocRect& r) {
  const DocRect n = Normalized(r);
  return QRectF(n.left, n.top, double(n.right) - n.left, double(n.bottom) - n.top);
}

// A rectangle's outline as a closed polyline from its top-left corner.
std::vector<DocPoint> FrameOf(const DocRect& r) {
  const DocRect n = Normalized(r);
  return {{n.left, n.top}, {n.right, n.top}, {n.right, n.bottom}, {n.left, n.bottom}, {n.left, n.top}};
}

// A solid outline of `width` units inside the rectangle, as four bands, each at least a device
// pixel wide so that no edge is lost when the page is shown small.
void FrameInside(QPainter& painter, const QRectF& r, double width, QColor colour) {
  const QPointF pixel = PixelInUnits(painter);
  const double across = std::min({std::max(width, pixel.x()), r.width() / 2, r.height() / 2});
  const double up = std::min({std::max(width, pixel.y()), r.width() / 2, r.height() / 2});
  if (across <= 0 || up <= 0) return;
  QPainterPath frame;
  frame.addRect(r);
  frame.addRect(r.adjusted(across, up, -across, -up));
  frame.setFillRule(Qt::OddEvenFill);
  painter.fillPath(frame, colour);
}

// A pen of the record's width, or a one-pixel pen where that width would be thinner than a device
// pixel.
QPen SolidPen(const PenRecord& pen, const QPainter& painter) {
  const QPointF pixel = PixelInUnits(painter);
  const bool thin = pen.widthX <= 1 || pen.widthX < std::max(pixel.x(), pixel.y());
  QPen qpen(Colour(pen.colour), thin ? 0 : pen.widthX);
  qpen.setCapStyle(Qt::FlatCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  return qpen;
}

bool IsTextBoxWithoutBorder(const CDrawObj& object) {
  if (!object.IsTextBox()) return false;
  return object.lineColourName == AnsiBuiltInText(resources::kIdsAuto) ||
         (object.lineWeight == 0 && IsAutoColourName(object.lineColourName));
}

// Text drawn line by line in the painter's font, the lines' rectangles in logical units.
class PainterTextTarget : public TextLayoutTarget {
 public:
  PainterTextTarget(QPainter& painter, int flags) : painter_(painter), flags_(flags) {}
  int LineHeight() override { return painter_.fontMetrics().height(); }
  int TextWidth(std::string_view text) override {
    return painter_.fontMetrics().horizontalAdvance(QString::fromStdU16String(platform::AnsiToWide(text)));
  }
  void DrawLine(std::string_view text, const DocRect& rect) override {
    // Glyphs stand upright: the painter's y axis is turned downwards for the line.
    painter_.save();
    painter_.setTransform(QTransform(1, 0, 0, -1, 0, 0), true);
    const QRectF box(rect.left, -double(rect.top), double(rect.right) - rect.left, double(rect.top) - rect.bottom);
    painter_.drawText(box, flags_ | Qt::AlignTop, QString::fromStdU16String(platform::AnsiToWide(text)));
    painter_.restore();
  }

 private:
  QPainter& painter_;
  int flags_;
};

QFont FontOf(const FontRecord& record) {
  const std::size_t length =
      std::find(record.faceName, record.faceName + sizeof record.faceName, '\0') - record.faceName;
  QFont font(QString::fromStdU16String(platform::AnsiToWide(std::string_view(record.faceName, length))));
  const std::int64_t height = std::llabs(std::int64_t{record.height});
  font.setPixelSize(static_cast<int>(std::clamp<std::int64_t>(height, 1, kPageHeight)));
  if (record.weight > 0) font.setWeight(QFont::Weight(std::clamp(record.weight, 1, 1000)));
  font.setItalic(record.italic != 0);
  font.setUnderline(record.underline != 0);
  font.setStrikeOut(record.strikeOut != 0);
  font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

void DrawText(QPainter& painter, const CDrawObj& object) {
  // Texts use the engine's faces, so that screen, paper and upload show the same glyphs.
  [[maybe_unused]] static const int faces = platform::gdi::qt::RegisterCatalogFonts();
  const DocRect n = Normalized(object.position);
  const std::int64_t inset = object.pen.widthX / 2 + 1;
  const DocRect box{Clamp32(n.left + inset), Clamp32(n.bottom - inset), Clamp32(n.right - inset),
                    Clamp32(n.top + inset)};
  painter.save();
  painter.setFont(FontOf(object.font));
  painter.setPen(Colour(object.textColour));
  const int flags = Qt::TextWordWrap | (object.alignment == 1   ? Qt::AlignLeft
                                        : object.alignment == 2 ? Qt::AlignHCenter
                                                                : Qt::AlignRight);
  PainterTextTarget target(painter, flags);
  DrawTextLayout(target, box, object.text);
  painter.restore();
}

}  // namespace

void CDrawRect::Draw(QPainter& painter, const DrawOptions& options) {
  const CDrawDoc* doc = document;
  const std::int32_t pageWidth = doc ? doc->PageWidth() : kPageWidth;
  const std::int32_t pageHeight = doc ? doc->PageHeight() : kPageHeight;
  const QRectF traced = TracedArea(pageWidth, pageHeight);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);

  PenRecord outline = pen;
  bool drawOutline = penFlag == 1 && pen.style != kPenNull;
  if (shape == kRectangle && IsTextBoxWithoutBorder(*this)) {
    if (options.renderingUpload) {
      painter.restore();
      return;
    }
    outline = {kPenDot, 1, 1, kGuideCyan};
    drawOutline = true;
  }
  const bool dashed = !DashPattern(outline.style).empty();

  QPainterPath area;
  std::vector<DocPoint> line;
  switch (shape) {
    case kRectangle: {
      area.addRect(RectOf(position));
      line = FrameOf(position);
      break;
    }
    case kEllipse: {
      DocRect r = Normalized(position);
      // Edges at the page's side are drawn one unit inside it.
      if (std::llabs(std::int64_t{r.left}) >= pageWidth / 2) r.left += r.left < 0 ? 1 : -1;
      if (std::llabs(std::int64_t{r.right}) >= pageWidth / 2) r.right += r.right < 0 ? 1 : -1;
      const std::array<DocPoint, 13> bezier = EllipseToBezier(r);
      area.moveTo(Point(bezier[0]));
      for (std::size_t i = 1; i + 2 < bezier.size(); i += 3)
        area.cubicTo(Point(bezier[i]), Point(bezier[i + 1]), Point(bezier[i + 2]));
      area.closeSubpath();
      if (drawOutline && dashed) {
        DashCollector canvas;
        DashLine dashes(canvas, DashPattern(outline.style));
        dashes.MoveTo(bezier[0].x, bezier[0].y);
        for (std::size_t i = 1; i + 2 < bezier.size(); i += 3)
          dashes.BezierTo({bezier[i], bezier[i + 1], bezier[i + 2]});
        if (brushFlag == 1) FillPath(painter, area, brush, semitransparent != 0);
        canvas.Stroke(painter, Colour(outline.colour));
      } else {
        if (brushFlag == 1) FillPath(painter, area, brush, semitransparent != 0);
        if (drawOutline) painter.strokePath(area, SolidPen(outline, painter));
      }
      painter.restore();
      return;
    }
    case kLine:
      line = {{position.left, position.top}, {position.right, position.bottom}};
      break;
    default: {
      const std::int32_t left = -pageWidth / 2, right = pageWidth - pageWidth / 2;
      const std::int32_t bottom = -pageHeight / 2, top = pageHeight - pageHeight / 2;
      for (DocPoint& p : points) {
        p.x = std::clamp(p.x, left + 1, right - 1);
        p.y = std::clamp(p.y, bottom + 1, top - 1);
      }
      line = points;
      break;
    }
  }

  if (brushFlag == 1 && shape == kRectangle) FillPath(painter, area, brush, semitransparent != 0);
  if (drawOutline) {
    if (dashed) {
      StrokeDashed(painter, line, outline.style, Colour(outline.colour), traced);
    } else if (shape == kRectangle) {
      FrameInside(painter, RectOf(position), std::max(outline.widthX, 1), Colour(outline.colour));
    } else {
      QPainterPath path;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == 0)
          path.moveTo(Point(line[i]));
        else
          path.lineTo(Point(line[i]));
      }
      painter.strokePath(path, SolidPen(outline, painter));
    }
  }
  painter.restore();
}

void CDrawImage::SetPicture(const QImage& picture) {
  *picture_ = picture.isNull() ? QImage() : platform::gdi::qt::HalftoneToMono(picture);
}

void CDrawImage::Draw(QPainter& painter, const DrawOptions&) {
  const QImage& picture = *picture_;
  if (picture.isNull()) return;
  const std::int64_t halfWidth = (document ? document->PageWidth() : kPageWidth) / 2;
  const std::int64_t halfHeight = (document ? document->PageHeight() : kPageHeight) / 2;
  const DocRect n = Normalized(position);
  std::int64_t left = n.left, right = n.right, low = n.top, high = n.bottom;
  const bool ownSize = right - left == picture.width() && high - low == picture.height();
  // An edge at the page's side comes one unit inside; a picture at its own size moves whole.
  auto inside = [&](std::int64_t& edge, std::int64_t& opposite, std::int64_t half) {
    if (std::llabs(edge) < half) return;
    const std::int64_t step = edge < 0 ? 1 : -1;
    edge += step;
    if (ownSize) opposite += step;
  };
  inside(left, right, halfWidth);
  inside(right, left, halfWidth);
  inside(low, high, halfHeight);
  inside(high, low, halfHeight);
  painter.save();
  // The picture's first row is its top: the painter's y axis is turned downwards for it.
  painter.setTransform(QTransform(1, 0, 0, -1, 0, 0), true);
  painter.drawImage(QRectF(double(left), -double(high), double(right - left), double(high - low)), picture);
  painter.restore();
}

void CDrawDoc::Draw(QPainter& painter, const DrawOptions& options) {
  const std::int64_t halfWidth = pageWidth_ / 2, halfHeight = pageHeight_ / 2;
  for (const auto& object : objects_) {
    const bool outlineOnly =
        object->pictureFlag != 0 && std::ranges::find(options.dragged, object.get()) != options.dragged.end();
    if (!outlineOnly) object->Draw(painter, options);
    const DocRect& p = object->position;
    object->pageCorner = {Clamp32(p.right + halfWidth), Clamp32(halfHeight - p.bottom), Clamp32(p.left + halfWidth),
                          Clamp32(halfHeight - p.top)};
    // A text box: a label or field, or the Text Object tool's box (kind 0 with the text box flag).
    if (object->IsTextBox() || object->textBoxFlag != 0 || object->fieldKind != 0) {
      if (!(options.renderingUpload && object->fieldKind >= kFirstFieldKind)) DrawText(painter, *object);
    }
    if (outlineOnly) {
      StrokeDashed(painter, FrameOf(p), kPenDot, Qt::black, TracedArea(pageWidth_, pageHeight_));
    } else if (object->pictureFlag != 0) {
      object->Draw(painter, options);
    }
  }
}

}  // namespace leafwright
