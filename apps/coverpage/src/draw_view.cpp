// The editing view's mapping, painting, invalidation, zoom, selection and status texts.
#include "leafwright/draw_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "leafwright/command_ids.h"
#include "leafwright/draw_tool.h"
#include "leafwright/in_place_text_box.h"
#include "leafwright/object_handles.h"

namespace leafwright {

namespace {

// Width of the page's drop shadow in logical units; it also enlarges the scrollable area so that
// the shadow can be scrolled into view.
constexpr int kShadow = 5;

// Scales in 64 bits and rounds halves away from zero for a positive denominator: 7 * 3 / 2 becomes
// (21 + 1) / 2 = 11, and -7 * 3 / 2 becomes -11. A zero denominator gives -1.
int MulDiv(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = value * numerator;
  const std::int64_t half = std::llabs(denominator) / 2;
  return Clamp32((product >= 0 ? product + half : product - half) / denominator);
}

// A logical rectangle given by its high and low edges as a QRectF in logical units.
QRectF LogicalArea(std::int64_t left, std::int64_t high, std::int64_t right, std::int64_t low) {
  return QRectF(QPointF(double(left), double(low)), QPointF(double(right), double(high)));
}

}  // namespace

CDrawView::CDrawView(CDrawDoc& document, QWidget* parent) : QAbstractScrollArea(parent), document_(document) {
  setObjectName("CDrawView");
  // Without mouse tracking Qt reports moves only while a button is held, and the hover cursors of
  // the tools would not change.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  Editor().ActiveDrawView = this;
  document_.AddView(this);
}

CDrawView::~CDrawView() {
  document_.RemoveView(this);
  // The view owns the editor widgets in this map and deletes them itself. The shared active-view
  // pointer is cleared only if it still names this view, so another view that has become active
  // keeps its place.
  for (auto& [object, editor] : editors_) delete editor;
  editors_.clear();
  if (Editor().ActiveDrawView == this) Editor().ActiveDrawView = nullptr;
}

// Resolution and scale are filled in only while they are zero. The zoom commands rely on this:
// they set a new scale first and then call here to have the scroll ranges recomputed.
void CDrawView::OnInitialUpdate() {
  EditorState& e = Editor();
  if (e.ScreenDpi == 0) e.ScreenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  if (e.UnitsPerInch == 0) e.UnitsPerInch = UnitsPerInchOfStep(e.ZoomStep, e.ScreenDpi);
  UpdateScrollSizes();
  viewport()->update();
}

void CDrawView::OnActivateView(bool activate) {
  if (activate == active_) return;
  // InvalidateObject adds room for the handles only while active_ is true. The flag is therefore
  // raised before the repaint when activating and lowered after it when deactivating; otherwise
  // old handles could stay on screen.
  if (activate) active_ = true;
  if (!Editor().SelectionList.empty()) OnUpdate(kHintList);
  active_ = activate;
  if (activate) Editor().ActiveDrawView = this;
}

// Logical coordinates have their origin at the page centre and y pointing up, hence the negative
// vertical scale. With 96 dpi, 48 units per inch, a page of 800 by 1000 and no scrolling, the
// scale is 2, so (0, 0) lands on client (800, 1000) and (10, 10) on (820, 980).
QTransform CDrawView::LogicalToClientTransform() const {
  const EditorState& e = Editor();
  const double scale = e.UnitsPerInch > 0 ? double(e.ScreenDpi) / e.UnitsPerInch : 1.0;
  const double originX = document_.PageWidth() / 2, originY = document_.PageHeight() / 2;
  const QPoint scroll = ScrollPosition();
  return QTransform(scale, 0, 0, -scale, originX * scale - scroll.x(), originY * scale - scroll.y());
}

DocPoint CDrawView::ClientToLogical(QPoint point) const {
  const QPointF logical = LogicalToClientTransform().inverted().map(QPointF(point));
  return {Clamp32(std::llround(logical.x())), Clamp32(std::llround(logical.y()))};
}

// The corners are converted in the order given and not sorted, so a drag towards the upper left
// yields a left greater than its right.
DocRect CDrawView::ClientRectToLogical(QPoint first, QPoint second) const {
  const DocPoint a = ClientToLogical(first), b = ClientToLogical(second);
  return {a.x, a.y, b.x, b.y};
}

QPoint CDrawView::LogicalToClient(DocPoint point) const {
  const QPointF client = LogicalToClientTransform().map(QPointF(point.x, point.y));
  return {Clamp32(std::llround(client.x())), Clamp32(std::llround(client.y()))};
}

QRect CDrawView::LogicalRectToClient(const DocRect& rect) const {
  const QPoint a = LogicalToClient({rect.left, rect.top}), b = LogicalToClient({rect.right, rect.bottom});
  // Sorted here because a line or a half-finished resize may have its edges swapped, and because
  // the vertical flip turns logical top into the smaller client y.
  const int left = std::min(a.x(), b.x()), top = std::min(a.y(), b.y());
  return QRect(left, top, std::max(a.x(), b.x()) - left, std::max(a.y(), b.y()) - top);
}

QPoint CDrawView::ScrollPosition() const { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

void CDrawView::ScrollToPosition(QPoint position) {
  horizontalScrollBar()->setValue(position.x());
  verticalScrollBar()->setValue(position.y());
}

void CDrawView::UpdateScrollSizes() {
  EditorState& e = Editor();
  const std::int32_t w = document_.PageWidth(), h = document_.PageHeight();
  // Subtracting the truncated half keeps odd sizes exact: a height of 1001 gives top 501 and
  // bottom -500, which are still 1001 apart.
  e.PageBounds = {-(w / 2), h - h / 2, w - w / 2, -(h / 2)};
  // Before the first update the scale may still be zero. The page bounds are set by then, but the
  // scroll sizes have to wait.
  if (e.UnitsPerInch <= 0) return;
  scrollSize_ = QSize(MulDiv(document_.PageWidth() + kShadow, e.ScreenDpi, e.UnitsPerInch),
                      MulDiv(document_.PageHeight() + kShadow, e.ScreenDpi, e.UnitsPerInch));
  const QSize client = viewport()->size();
  // The range is what does not fit in the viewport, and zero when the whole extent fits.
  horizontalScrollBar()->setRange(0, std::max(0, scrollSize_.width() - client.width()));
  verticalScrollBar()->setRange(0, std::max(0, scrollSize_.height() - client.height()));
  // The default steps: a tenth of the extent a page, a tenth of a page a line.
  horizontalScrollBar()->setPageStep(std::max(1, scrollSize_.width() / 10));
  verticalScrollBar()->setPageStep(std::max(1, scrollSize_.height() / 10));
  horizontalScrollBar()->setSingleStep(std::max(1, scrollSize_.width() / 100));
  verticalScrollBar()->setSingleStep(std::max(1, scrollSize_.height() / 100));
}

void CDrawView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollSizes();
}

void CDrawView::scrollContentsBy(int, int) {
  // The editor windows lie over their objects.
  for (auto& [object, editor] : editors_) {
    // An entry may hold a null editor, so the map having a key does not prove that a widget
    // exists.
    if (!editor) continue;
    editor->setGeometry(TextEditorRect(*object, object->position));
  }
  viewport()->update();
}

void CDrawView::OnZoomIn() {
  EditorState& e = Editor();
  // Zooming in stops once a logical unit covers two pixels, which at 96 dpi is 48 units per inch.
  // The editors are closed before the scale changes, and the scroll ranges are rebuilt only
  // afterwards because they depend on it.
  if (e.ScreenDpi / 2 >= e.UnitsPerInch) return;
  CloseTextEditors();
  e.ZoomStep = std::min(e.ZoomStep + 1, 1);
  e.UnitsPerInch = UnitsPerInchOfStep(e.ZoomStep, e.ScreenDpi);
  OnMoveTool();
  ScrollToPosition({0, 0});
  OnInitialUpdate();
}

void CDrawView::OnZoomOut() {
  EditorState& e = Editor();
  // The opposite limit is four logical units per pixel: 384 units per inch at 96 dpi.
  if (e.UnitsPerInch >= 4 * e.ScreenDpi) return;
  CloseTextEditors();
  e.ZoomStep = std::max(e.ZoomStep - 1, -2);
  e.UnitsPerInch = UnitsPerInchOfStep(e.ZoomStep, e.ScreenDpi);
  OnMoveTool();
  ScrollToPosition({0, 0});
  OnInitialUpdate();
}

void CDrawView::OnGrid() {
  gridShown_ = !gridShown_;
  OnUpdate(kHintAll);
  OnMoveTool();
}

void CDrawView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setTransform(LogicalToClientTransform());
  PaintPage(painter, false);
}

// Serves the screen, the upload rendering and the printer. The screen gets the grey surround,
// shadow, page and optional grid; the upload gets a plain white fill; printing paints no
// background. Later layers cover earlier ones, so this order has to stay: background, grid,
// objects, handles.
void CDrawView::PaintPage(QPainter& painter, bool printing) {
  EditorState& e = Editor();
  const std::int32_t w = document_.PageWidth(), h = document_.PageHeight();
  e.PageBounds = {-(w / 2), h - h / 2, w - w / 2, -(h / 2)};
  const DocRect& page = e.PageBounds;
  const bool background = !printing && !uploadRendering_;
  if (background) {
    painter.save();
    // The fill covers the viewport in pixels, so the logical transform is lifted for it and
    // restored afterwards.
    painter.resetTransform();
    painter.fillRect(viewport()->rect(), ColourFromBgr(0xC0C0C0));
    painter.restore();
    const QColor shadow = ColourFromBgr(0x242424);
    // The shadow is two strips, one right of the page and one below it, both shifted by kShadow so
    // that they seem to lie behind the sheet.
    painter.fillRect(LogicalArea(page.right, std::int64_t{page.top} - kShadow, std::int64_t{page.right} + kShadow,
                                 std::int64_t{page.bottom} - kShadow),
                     shadow);
    painter.fillRect(LogicalArea(std::int64_t{page.left} + kShadow, page.bottom, std::int64_t{page.right} + kShadow,
                                 std::int64_t{page.bottom} - kShadow),
                     shadow);
    painter.fillRect(LogicalArea(page.left, page.top, page.right, page.bottom), Qt::white);
    if (gridShown_) PaintGrid(painter);
  } else if (!printing) {
    painter.save();
    painter.resetTransform();
    painter.fillRect(viewport()->rect(), Qt::white);
    painter.restore();
  }
  DrawOptions options;
  options.printing = printing;
  options.renderingUpload = uploadRendering_;
  // While the button holds a move or resize, the selection's pictures show only their outline.
  if (background && e.ButtonReleased == 0 && (e.DragState == 2 || e.DragState == 3)) options.dragged = e.SelectionList;
  document_.Draw(painter, options);
  // Handles come last so that objects cannot hide them, and they are left out of printed and
  // uploaded pages.
  if (active_ && !printing && !uploadRendering_) PaintHandles(painter);
}

void CDrawView::PaintGrid(QPainter& painter) {
  const DocRect& page = Editor().PageBounds;
  const int spacing = GridSpacingOfStep(Editor().ZoomStep);
  const QColor colour = ColourFromBgr(0xEAD6D2);
  painter.save();
  QPen dotted(colour, 0, Qt::DotLine);
  painter.setPen(dotted);
  // Finds the first multiple of the spacing at or above a value. Integer division truncates
  // towards zero, so with spacing 50 a start of -420 gives -400 directly, while 420 first gives
  // 400 and is moved up to 450.
  auto firstMultiple = [spacing](std::int32_t from) {
    const std::int32_t q = from / spacing;
    return q * spacing < from ? (q + 1) * spacing : q * spacing;
  };
  // The line at zero is skipped because the centre axes are drawn solid further down.
  for (std::int32_t x = firstMultiple(page.left); x < page.right; x += spacing)
    if (x != 0) painter.drawLine(QPointF(x, page.bottom), QPointF(x, page.top));
  for (std::int32_t y = firstMultiple(page.bottom); y < page.top; y += spacing)
    if (y != 0) painter.drawLine(QPointF(page.left, y), QPointF(page.right, y));
  QPen solid(colour, 1, Qt::SolidLine);
  // A cosmetic pen stays one pixel wide whatever the zoom.
  solid.setCosmetic(true);
  painter.setPen(solid);
  painter.drawLine(QPointF(0, page.bottom), QPointF(0, page.top));
  painter.drawLine(QPointF(page.left, 0), QPointF(page.right, 0));
  painter.restore();
}

void CDrawView::PaintHandles(QPainter& painter) {
  for (CDrawObj* object : Editor().SelectionList) DrawHandles(painter, *object, Editor().ZoomStep);
}

void CDrawView::OnUpdate(int hint, CDrawObj* object, const std::vector<CDrawObj*>* list) {
  auto& selection = Editor().SelectionList;
  switch (hint) {
    case kHintAll:
      viewport()->update();
      break;
    case kHintObject:
      if (object) InvalidateObject(object);
      break;
    case kHintList:
      for (CDrawObj* each : list ? *list : selection) InvalidateObject(each);
      break;
    case kHintDropList:
      // The selection itself is refused as the list, since erasing from it while iterating over it
      // would invalidate the loop.
      if (list && list != &selection) {
        for (CDrawObj* each : *list) {
          InvalidateObject(each);
          std::erase(selection, each);
        }
      }
      break;
    default:
      break;
  }
}

// Marks for repainting the area an object covers, with extra room for its handles when it is
// selected in an active view. Callers that deselect or move an object must call this beforehand,
// as it reads the current position and selection.
void CDrawView::InvalidateObject(const CDrawObj* object) {
  const EditorState& e = Editor();
  const QRect r = LogicalRectToClient(object->position);
  const bool selected = active_ && IsSelected(object);
  const int pen = object->pen.widthX;
  if (IsLine(*object) && GetWindowsKind() != 6) {
    const QPoint a = LogicalToClient({object->position.left, object->position.top});
    const QPoint b = LogicalToClient({object->position.right, object->position.bottom});
    const QPoint margin = LinePickMargin(a, b) + QPoint(pen, pen);
    const QPolygon band{{a.x() - margin.x(), a.y() - margin.y()},
                        {a.x() + margin.x(), a.y() + margin.y()},
                        {b.x() + margin.x(), b.y() + margin.y()},
                        {b.x() - margin.x(), b.y() - margin.y()}};
    QRegion region(band.boundingRect());
    if (selected) {
      // Both line ends get a box large enough for a handle: with a pen width of 3 it reaches 17
      // pixels sideways and 18 up and down.
      for (const QPoint& end : {a, b})
        region +=
            QRect(QPoint(end.x() - (pen + 14), end.y() - (pen + 15)), QPoint(end.x() + pen + 14, end.y() + pen + 15));
    }
    viewport()->update(region);
    return;
  }
  QRect area = r;
  if (selected) {
    // Half the pen is scaled to pixels and 15 are added for the handles: a pen of 4 at 96 dpi and
    // 48 units per inch gives 2 * 2 + 15 = 19. When zoomed out the integer quotient drops to 0, so
    // it is held at 1 or more.
    const int margin = object->pictureFlag != 0
                           ? 15
                           : (pen / 2) * std::max(1, e.UnitsPerInch > 0 ? e.ScreenDpi / e.UnitsPerInch : 1) + 15;
    area.adjust(-margin, -margin, margin, margin);
  }
  viewport()->update(area.adjusted(-1, -1, 1, 1));
}

// A null object with add false just clears the selection. The old selection is invalidated before
// it is emptied, because the repaint hint walks that same list. An object already present is not
// added twice.
void CDrawView::AddToSelection(CDrawObj* object, bool add) {
  auto& selection = Editor().SelectionList;
  if (!add) {
    OnUpdate(kHintList);
    selection.clear();
  }
  if (object && !IsSelected(object)) {
    selection.push_back(object);
    InvalidateObject(object);
  }
}

void CDrawView::DeselectAndRepaint(CDrawObj* object, bool flag) {
  if (!flag || !IsSelected(object)) return;
  std::erase(Editor().SelectionList, object);
  OnUpdate(kHintAll);
}

void CDrawView::DropFromSelection(CDrawObj* object) {
  if (!IsSelected(object)) return;
  // Comes before the erase, while the object still counts as selected and its handles are included
  // in the area.
  InvalidateObject(object);
  std::erase(Editor().SelectionList, object);
}

void CDrawView::ForgetSelected(const CDrawObj* object) {
  // Compares addresses only and repaints nothing, so the object is not accessed here.
  std::erase_if(Editor().SelectionList, [object](const CDrawObj* held) { return held == object; });
}

// Touching the rectangle is the test, as decided by Intersects; the corners may come in any order
// and reach it unsorted.
void CDrawView::SelectInRect(QPoint first, QPoint second, bool add) {
  if (!add) AddToSelection(nullptr, false);
  const DocRect rect = ClientRectToLogical(first, second);
  for (const auto& object : document_.Objects())
    if (object->Intersects(rect)) AddToSelection(object.get(), true);
}

bool CDrawView::IsSelected(const CDrawObj* object) const {
  const auto& selection = Editor().SelectionList;
  return std::find(selection.begin(), selection.end(), object) != selection.end();
}

// Both arguments are ignored.
void CDrawView::SetPageExtent(int, int) {
  // The sizes follow the document's page; the initial update recomputes them.
  OnInitialUpdate();
  OnUpdate(kHintAll);
}

std::string CDrawView::PositionText() const {
  return PositionPaneText(Editor().SelectionList, document_.PageWidth(), document_.PageHeight());
}

std::string CDrawView::SizeText() const {
  return SizePaneText(Editor().SelectionList, document_.PageWidth(), document_.PageHeight());
}

// Works from the document's current page size rather than the shared PageBounds, so it does not
// depend on an earlier paint or scroll update.
QRect CDrawView::PageClientRect() const {
  const std::int32_t w = document_.PageWidth(), h = document_.PageHeight();
  return LogicalRectToClient({-(w / 2), h - h / 2, w - w / 2, -(h / 2)});
}

QRect CDrawView::SelectionClientBounds(int grow) const {
  // Starts as a null rectangle, which the first object replaces instead of being united with it;
  // an empty selection returns it unchanged.
  QRect bounds;
  for (const CDrawObj* object : Editor().SelectionList) {
    QRect r = LogicalRectToClient(object->position);
    if (grow) {
      const int half = object->pen.widthX / 2;
      r.adjust(-half, -half, half, half);
    }
    bounds = bounds.isNull() ? r : bounds.united(r);
  }
  return bounds;
}

// Returns null when no editor is open on the object, which the tools use as their test for text
// being edited.
CInPlaceTextBox* CDrawView::TextEditorOf(const CDrawObj* object) const {
  const auto found = editors_.find(object);
  return found == editors_.end() ? nullptr : found->second;
}

}  // namespace leafwright
