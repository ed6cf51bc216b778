/*
 * Paints the preview panels and small icons by blending module bitmaps, shaded frames and white
 * text into off-screen images. A panel is first set up, which fixes its edges, text rectangles and
 * buffer size; a settings change then only sets its dirty flag. The next paint finds the nearest
 * settings context among the parents, recomposes the buffer if it is dirty and copies it to the
 * screen. Composition runs from background to frame to content, with later bitmaps lying over
 * earlier ones. Icons keep no buffer and are chosen afresh at each paint.
 */
#include "picture_panel.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "build_column.h"
#include "dialog_toolkit.h"
#include "platform/bitmap_resource.h"
#include "platform/module.h"
#include "platform/qt_text.h"
#include "settings_summary.h"
#include "sheet_page.h"
#include "ui_text.h"

namespace qx71xpui {

namespace {

// The frames the panels take: open at the bottom, at the top, both sides only, all round.
constexpr int kOpenBottom = kEdgeLeft | kEdgeTop | kEdgeRight;
constexpr int kOpenTop = kEdgeLeft | kEdgeRight | kEdgeBottom;
constexpr int kSidesOnly = kEdgeLeft | kEdgeRight;
constexpr int kAllEdges = kEdgeLeft | kEdgeTop | kEdgeRight | kEdgeBottom;
constexpr int kBand = 11;            // width of the shaded frame's bands
constexpr UINT kRowPicture = 30267;  // a Setting Information line's background
constexpr UINT kDeviceReference = 30424;

// Right and bottom are exclusive, so FromRect(20, 15, 180, 30) is 160 wide and 15 high.
// QRect::right() would answer 179 for it, which is why callers add left() and width() instead.
QRect FromRect(int left, int top, int right, int bottom) { return {left, top, right - left, bottom - top}; }

QImage LoadPicture(UINT id) {
  const HMODULE module[] = {platform::CurrentModule()};
  return platform::gui::LoadBitmapResource(module, id);
}

// One channel of a gradient step: start + (end - start) * k / span, in integers.
int Linear(int start, int end, int k, int span) { return span == 0 ? start : start + (end - start) * k / span; }
// k runs from 0 to span, and k == span gives exactly `end`, which Plot relies on to recognise the
// end colour. From 27 to 255 over 10 steps, k = 3 gives 27 + 228 * 3 / 10 = 95. A span of 0 gives
// `start`.
QColor LinearColor(QColor start, QColor end, int k, int span) {
  return {Linear(start.red(), end.red(), k, span), Linear(start.green(), end.green(), k, span),
          Linear(start.blue(), end.blue(), k, span)};
}

// Scales the row and column distances to the colour step, then takes their Euclidean length. With
// 27 to 255 over 10 by 10, i = j = 5 gives 114 and 114, length 161, so 188. At i = j = 8 the sum
// is 284 and is held at 255, which is what rounds the corner. Squaring loses the sign, so a
// falling gradient subtracts the distance.
int Radial(int start, int end, int i, int j, int height, int width) {
  const int step = end - start;
  const long a = width == 0 ? 0 : static_cast<long>(j) * step / width;
  const long b = height == 0 ? 0 : static_cast<long>(i) * step / height;
  const int distance = static_cast<int>(std::sqrt(static_cast<double>(a * a + b * b)));
  const int value = step >= 0 ? start + distance : start - distance;
  return step >= 0 ? std::min(value, end) : std::max(value, end);
}

// Drops points outside the image, which DrawFrame needs because its right and bottom ends lie one
// pixel beyond it. With a key given, a pixel that comes out in the end colour takes the key
// instead, so the frame fades into the dialog background.
void Plot(QImage& dc, int x, int y, QColor colour, QColor end, const std::optional<QColor>& key) {
  if (x < 0 || y < 0 || x >= dc.width() || y >= dc.height()) return;
  dc.setPixelColor(x, y, key && colour == end ? *key : colour);
}

// Each band starts 10 pixels inside the panel and runs outwards. Bands take the full length of
// their side and overlap where two meet, so the corners have to come last to replace the overlap
// with a rounded blend.
void DrawFrame(PicturePanel& panel, QImage& dc, QColor key) {
  const int left = 0, top = 0, right = dc.width(), bottom = dc.height();
  const int edges = panel.edges;
  const QColor start = panel.frameStart, end = panel.frameEnd;
  if (edges & kEdgeLeft) DrawGradient(dc, left + 10, top, start, left, bottom, end, 1, key);
  if (edges & kEdgeRight) DrawGradient(dc, right - 10, top, start, right, bottom, end, 1, key);
  if (edges & kEdgeTop) DrawGradient(dc, left, top + 10, start, right, top, end, 2, key);
  if (edges & kEdgeBottom) DrawGradient(dc, left, bottom - 10, start, right, bottom, end, 2, key);
  // A corner is drawn only when both of its sides are framed; at an open side the remaining band
  // runs straight to the border. The first point is the inner one, where the gradient starts.
  const auto corner = [&](int a, int b, int x0, int y0, int x1, int y1) {
    if ((edges & a) && (edges & b)) DrawGradient(dc, x0, y0, start, x1, y1, end, 3, key);
  };
  corner(kEdgeLeft, kEdgeTop, left + 10, top + 10, left, top);
  corner(kEdgeRight, kEdgeTop, right - 10, top + 10, right, top);
  corner(kEdgeLeft, kEdgeBottom, left + 10, bottom - 10, left, bottom);
  corner(kEdgeRight, kEdgeBottom, right - 10, bottom - 10, right, bottom);
}

// The left and top bands fill pixels 0 to 10, so content starts at 11. The right and bottom bands
// start at size - 10 and their last step falls outside the image, hence kBand - 1. A 200 by 172
// panel open at the bottom leaves x 11 to 190 and y 11 to 172, ends exclusive.
QRect ContentArea(const PicturePanel& panel, const QImage& dc) {
  const int left = panel.edges & kEdgeLeft ? kBand : 0;
  const int top = panel.edges & kEdgeTop ? kBand : 0;
  const int right = dc.width() - (panel.edges & kEdgeRight ? kBand - 1 : 0);
  const int bottom = dc.height() - (panel.edges & kEdgeBottom ? kBand - 1 : 0);
  return FromRect(left, top, right, bottom);
}

// The label ids of the running build's Setting Information lines.
std::span<const int> InformationList() {
  static constexpr int kPrinter[] = {13052, 13053, 13054, 13055, 13067, 13057, 13058, 13076};
  static constexpr int kFax[] = {13052, 13053, 13054, 13070, 13064, 13065, 13066};
  if (FaxBuild()) return kFax;
  return kPrinter;
}

// Draws the title even without a context, then one row for each label that has a value. `shown`
// counts drawn rows rather than labels, so a label without a value leaves no gap.
void DrawSettingInformation(const QWidget& page, QImage& dc, SheetContext* context) {
  DrawPanelText(page, dc, 13051, {}, FromRect(0, 15, dc.width(), 30), Qt::AlignCenter);
  if (context == nullptr) return;
  const SummaryRecord record = WithForms([&](auto forms) { return SummaryOf(SettingsOf(*context, forms)); });
  const QSize row = PictureSize(kRowPicture);
  const int w = row.width(), h = row.height();
  const int c = dc.width() / 2;
  int shown = 0;
  for (const int label : InformationList()) {
    if (shown == 8) break;
    if (label <= 0) continue;
    const auto value = SettingsSummary(record, static_cast<UINT>(label));
    if (!value) continue;
    // Rows advance by one pixel less than their height, so each row's background overlaps the last
    // pixel line of the row above. A height of 17 would put the rows at 30, 46 and 62.
    const int dy = shown * (h - 1);
    DrawTransparentBitmap(dc, kRowPicture, c - w / 2 + 1, 30 + dy);
    DrawPanelText(page, dc, static_cast<UINT>(label), {}, FromRect(c - w / 2 + 4, 33 + dy, c - 2, 33 + h + dy),
                  Qt::AlignLeft | Qt::AlignTop, true);
    DrawPanelText(page, dc, 0, platform::gui::Q(*value), FromRect(c + 5, 33 + dy, c + w / 2 + 1, 33 + h + dy),
                  Qt::AlignLeft | Qt::AlignTop, true);
    ++shown;
  }
}

// Three layouts exclude each other, tested in this order: booklet, cover sheet, plain sheets. A
// booklet therefore hides the cover and duplex settings here. Without a context only the title
// appears.
void DrawFinishing(const PicturePanel& panel, const QWidget& page, QImage& dc, SheetContext* context) {
  const QRect content = ContentArea(panel, dc);
  // The two columns split at c. In a panel 200 wide with both sides framed, l = 11, r = 190 and c
  // = 100.
  const int l = content.left(), r = content.left() + content.width(), c = (l + r) / 2;
  const int t = content.top() + 40;
  DrawPanelText(page, dc, 13100, {}, FromRect(l, 5, r, 20), Qt::AlignCenter);
  if (context == nullptr) return;
  const RuleRecord record = RulesOf(*context);
  const auto& layout = record.Layout();
  const auto& paper = record.Paper();
  const bool booklet = layout.Booklet != 0;
  const bool cover = paper.CoverSheet == 1;
  const bool duplex = layout.Duplex == 1;
  UINT leftLabel = 0, rightLabel = 0;
  if (booklet) {
    // Binding positions 0 and 2 put label 13111 on the left; other values swap the two labels.
    const bool outsideLeft = layout.BindingPosition == 0 || layout.BindingPosition == 2;
    leftLabel = outsideLeft ? 13111 : 13112;
    rightLabel = outsideLeft ? 13112 : 13111;
  } else if (cover) {
    leftLabel = 13121;
    rightLabel = 13122;
  } else if (duplex) {
    leftLabel = 13101;
    rightLabel = 13102;
  }
  if (leftLabel != 0) {
    DrawPanelText(page, dc, leftLabel, {}, FromRect(l, 20, c, 35), Qt::AlignCenter);
    DrawPanelText(page, dc, rightLabel, {}, FromRect(c, 20, r, 35), Qt::AlignCenter);
  }
  const int pages = FinishingSlots(record);
  if (booklet) {
    static constexpr UINT kSheets[] = {30551, 30550, 30553, 30552};
    static constexpr UINT kPages[] = {30526, 30535, 30537, 30538, 30540, 30533};
    // Indexed by binding position, then by page picture, and measured from the sheet's top left
    // corner. Position 1 with i = 2 draws bitmap 30537 at x + 41, t + 17.
    static constexpr PictureOffset kOffsets[4][6] = {{{65, 25}, {106, 13}, {120, 17}, {135, 17}, {152, 7}, {7, 18}},
                                                     {{99, 25}, {58, 13}, {41, 17}, {26, 17}, {12, 7}, {157, 18}},
                                                     {{9, 47}, {109, 44}, {119, 32}, {121, 17}, {114, 4}, {18, 9}},
                                                     {{105, 9}, {41, 3}, {35, 17}, {37, 33}, {47, 45}, {109, 47}}};
    const INT position = layout.BindingPosition;
    // Guards the table lookups below. The title and both labels are already drawn at this point,
    // so an unknown position still shows them without a booklet.
    if (position < 0 || position > 3) return;
    const UINT sheet = kSheets[position];
    const int x = c - PictureSize(sheet).width() / 2;
    DrawTransparentBitmap(dc, sheet, x, t);
    for (int i = 0; i < 6; ++i)
      DrawTransparentBitmap(dc, kPages[i], x + kOffsets[position][i].x, t + kOffsets[position][i].y);
    return;
  }
  const int w = PictureSize(SheetPictureId(record)).width();
  // Centres a sheet in each half. With l = 11, c = 100, r = 190 and a sheet 70 wide, xL is 20 and
  // xR is 110. The cover sheets are placed by this same width.
  const int xL = (l + c - w) / 2, xR = (c + r - w) / 2;
  const bool portrait = EffectiveOrientation(record) == 1;
  if (cover) {
    const UINT leftSheet = portrait ? 30565 : 30587;
    const UINT rightSheet = portrait ? (duplex ? 30564 : 30565) : (duplex ? 30586 : 30587);
    // Both sheets carry the same marks, drawn after the sheet so that they lie on it. A mark id of
    // 0 draws nothing.
    for (const auto& [sheet, x] : {std::pair{leftSheet, xL}, std::pair{rightSheet, xR}}) {
      DrawTransparentBitmap(dc, sheet, x, t);
      for (const UINT mark :
           {CoverBindingMarkPictureId(record), CoverStapleMarkPictureId(record), CoverPunchMarkPictureId(record)})
        DrawTransparentBitmap(dc, mark, x, t);
    }
    static constexpr PictureOffset kPortrait[2] = {{15, 40}, {45, 20}};
    static constexpr PictureOffset kLandscape[2] = {{40, 10}, {30, 42}};
    const PictureOffset* offsets = paper.Orientation == 1 ? kPortrait : kLandscape;
    // The second bound keeps s inside the two-entry offset tables. The left sheet gets a number
    // for slot 0 only, while the right sheet gets one for each slot: two slots draw 30522 on the
    // left, and 30523 and 30524 on the right.
    for (int s = 0; s < pages && s < 2; ++s) {
      if (s == 0) DrawTransparentBitmap(dc, 30522, xL + offsets[s].x, t + offsets[s].y);
      DrawTransparentBitmap(dc, s == 0 ? 30523 : 30524, xR + offsets[s].x, t + offsets[s].y);
    }
    return;
  }
  const bool marks = !FaxBuild();
  // Draws one side of a sheet at x: the sheet, its marks unless this is the fax build, then the
  // page numbers on top. The position of a number depends on the slot alone, its picture on the
  // side as well.
  const auto drawSide = [&](int x, int side) {
    DrawTransparentBitmap(dc, SheetPictureId(record), x, t);
    if (marks)
      for (const UINT mark :
           {BindingMarkPictureId(record, side), StapleMarkPictureId(record, side), PunchMarkPictureId(record, side)})
        DrawTransparentBitmap(dc, mark, x, t);
    for (int i = 0; i < pages; ++i) {
      const PictureOffset offset = PageNumberOffset(record, i);
      DrawTransparentBitmap(dc, PageNumberPictureId(record, i, side), x + offset.x, t + offset.y);
    }
  };
  if (duplex) {
    drawSide(xL, 0);
    drawSide(xR, 1);
  } else {
    drawSide(c - w / 2, 0);
  }
}

void DrawDevice(const PicturePanel& panel, QImage& dc) {
  // The origin comes from one fixed reference bitmap rather than the picture drawn, so pictures of
  // different sizes share the same top left corner and the highlight offsets fit them all.
  const QSize reference = PictureSize(kDeviceReference);
  const int x = (dc.width() - reference.width()) / 2, y = (dc.height() - reference.height()) / 2;
  DrawTransparentBitmap(dc, panel.pictureId, x, y);
  if (panel.kind == PanelKind::DeviceOptions && panel.highlightId != 0)
    DrawTransparentBitmap(dc, panel.highlightId, x + panel.highlightOffset.x, y + panel.highlightOffset.y);
}

void DrawCaption(const PicturePanel& panel, const QWidget& page, QImage& dc) {
  DrawPanelText(page, dc, panel.captionIds[0], {}, panel.textRects[0], Qt::AlignLeft | Qt::AlignTop, true);
  DrawPanelText(page, dc, panel.captionIds[1], {}, panel.textRects[1], Qt::AlignLeft | Qt::AlignTop, false, true);
  QPainter painter(&dc);
  painter.setPen(Qt::white);
  painter.drawLine(20, 35, dc.width() - 20, 35);
}

void DrawBindingMargin(const PicturePanel& panel, const QWidget& page, QImage& dc) {
  const bool front = panel.kind == PanelKind::BindingFront;
  DrawPanelText(page, dc, front ? 11650 : 11651, {}, panel.textRects[0], Qt::AlignLeft | Qt::AlignTop);
  // The least distance from the top: 10 for a front panel framed at the bottom, 25 for one open
  // there, 5 for the back.
  const int shift = front ? (panel.edges & kEdgeBottom ? 10 : 25) : 5;
  const QSize size = PictureSize(panel.pictureId);
  if (size.isEmpty()) return;
  // The picture stays below the caption as the page's font draws it.
  const int top = std::max(shift, panel.textRects[0].top() + page.fontMetrics().height() + 1);
  // Centres the picture in the space under `top`. With top = 32, a panel 100 high and a picture 40
  // high, it starts at 32 + 28 / 2 = 46.
  DrawTransparentBitmap(dc, panel.pictureId, (dc.width() - size.width()) / 2,
                        top + (dc.height() - top - size.height()) / 2);
}

// Rebuilds the whole buffer. Device and binding pictures are chosen again from the context each
// time and keep their last id without one. A DeviceOptions panel draws the picture and highlight
// ids already stored in it.
void Compose(PicturePanel& panel, const QWidget& control, SheetContext* context, QColor key) {
  QImage& dc = panel.buffer;
  dc.fill(key);
  DrawFrame(panel, dc, key);
  {
    // The block ends this painter before the content is drawn: DrawPanelText opens its own, and Qt
    // allows only one active painter on an image.
    QPainter painter(&dc);
    painter.fillRect(ContentArea(panel, dc), panel.fill);
  }
  switch (panel.kind) {
    case PanelKind::SettingInformation:
      DrawSettingInformation(control, dc, context);
      break;
    case PanelKind::Finishing:
      DrawFinishing(panel, control, dc, context);
      break;
    case PanelKind::Device:
      if (context != nullptr) panel.pictureId = DevicePictureId(RulesOf(*context).Options());
      DrawDevice(panel, dc);
      break;
    case PanelKind::DeviceOptions:
      DrawDevice(panel, dc);
      break;
    case PanelKind::DeviceCaption:
      DrawCaption(panel, control, dc);
      break;
    case PanelKind::BindingFront:
    case PanelKind::BindingBack:
      if (context != nullptr) panel.pictureId = BindingMarginPictureId(panel.controlId, RulesOf(*context));
      DrawBindingMargin(panel, control, dc);
      break;
  }
  ++panel.compositions;
}

// The context of the nearest page or dialog holding `control`, or null.
SheetContext* ContextAbove(const QWidget& control) {
  // The search starts at the parent and stops at the first window with a context, or answers null
  // after the topmost one.
  SheetContext* context = nullptr;
  for (QWidget* window = control.parentWidget(); window != nullptr && context == nullptr;
       window = window->parentWidget())
    context = GetPageContext(static_cast<HWND>(window));
  return context;
}

}  // namespace

void DrawGradient(QImage& dc, int x0, int y0, QColor start, int x1, int y1, QColor end, int kind,
                  std::optional<QColor> key) {
  // Steps are counted from 0 to the distance inclusive, so a band from 190 to 200 covers 11
  // columns. The signs let the end point lie on either side of the start.
  const int width = std::abs(x1 - x0), height = std::abs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  if (kind == 1) {
    for (int k = 0; k <= width; ++k) {
      const QColor colour = LinearColor(start, end, k, width);
      for (int i = 0; i <= height; ++i) Plot(dc, x0 + k * sx, y0 + i * sy, colour, end, key);
    }
  } else if (kind == 2) {
    for (int k = 0; k <= height; ++k) {
      const QColor colour = LinearColor(start, end, k, height);
      for (int j = 0; j <= width; ++j) Plot(dc, x0 + j * sx, y0 + k * sy, colour, end, key);
    }
  } else if (kind == 3) {
    for (int i = 0; i <= height; ++i) {
      for (int j = 0; j <= width; ++j) {
        QColor colour;
        // Row 0 and column 0 use the same linear steps as the adjoining bands, so corner and band
        // meet without a seam. The outermost row and column are forced to the end colour, which
        // becomes the key.
        if (i == 0)
          colour = LinearColor(start, end, j, width);
        else if (j == 0)
          colour = LinearColor(start, end, i, height);
        else if (i == height || j == width)
          colour = end;
        else
          colour = QColor(Radial(start.red(), end.red(), i, j, height, width),
                          Radial(start.green(), end.green(), i, j, height, width),
                          Radial(start.blue(), end.blue(), i, j, height, width));
        Plot(dc, x0 + j * sx, y0 + i * sy, colour, end, key);
      }
    }
  }
}

// Id 0 gives the invalid size -1 by -1 and a null image gives 0 by 0, so test for failure with
// isEmpty() rather than by comparing with zero.
QSize PictureSize(UINT id) { return id == 0 ? QSize() : LoadPicture(id).size(); }

void DrawTransparentBitmap(QImage& dc, UINT id, int x, int y) {
  if (id == 0) return;
  // The conversion makes every scan line an array of QRgb, which the cast below depends on.
  const QImage picture = LoadPicture(id).convertToFormat(QImage::Format_RGB32);
  if (picture.isNull()) return;
  const QRgb key = qRgb(kPictureKeyRed, kPictureKeyGreen, kPictureKeyBlue);
  for (int row = 0; row < picture.height(); ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= dc.height()) continue;
    const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
    for (int column = 0; column < picture.width(); ++column) {
      const int tx = x + column;
      // Parts outside the target are skipped, so negative positions are allowed. The mask leaves
      // the alpha byte out of the key comparison.
      if (tx < 0 || tx >= dc.width() || (source[column] & 0xFFFFFF) == (key & 0xFFFFFF)) continue;
      dc.setPixelColor(tx, ty, QColor(source[column]));
    }
  }
}

void DrawPanelText(const QWidget& page, QImage& dc, UINT id, const QString& text, const QRect& rect, int flags,
                   bool ellipsis, bool wrap) {
  QString shown = !text.isEmpty() ? text : (id != 0 ? platform::gui::Q(LoadUiText(id)) : QString());
  shown.truncate(255);
  if (shown.isEmpty()) return;
  QPainter painter(&dc);
  painter.setFont(page.font());
  painter.setPen(Qt::white);
  // Elision measures with the painter's font, so the page font has to be set first. The clip is
  // needed because drawText may otherwise run past its rectangle.
  if (ellipsis) shown = painter.fontMetrics().elidedText(shown, Qt::ElideRight, rect.width());
  painter.setClipRect(rect);
  painter.drawText(rect, flags | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine), shown);
}

void DrawIconPicture(QImage& dc, UINT id) { DrawTransparentBitmap(dc, id, 0, 0); }

// Also replaces controlId with the fixed id of the kind. Picture, caption and highlight ids are
// left as they were; text rectangles are cleared first because each kind sets only some of them.
void SetUpPanel(PicturePanel& panel, PanelKind kind, QWidget* control, bool duplex) {
  if (control == nullptr) return;
  panel.kind = kind;
  for (QRect& rect : panel.textRects) rect = QRect();
  switch (kind) {
    case PanelKind::SettingInformation:
      panel.controlId = kInformationPanel;
      panel.edges = kOpenBottom;
      panel.textRects[0] = FromRect(20, 15, 180, 30);
      break;
    case PanelKind::Finishing:
      panel.controlId = kFinishingPanel;
      panel.edges = kSidesOnly;
      panel.textRects[0] = FromRect(20, 5, 180, 20);
      panel.textRects[1] = FromRect(20, 20, 100, 35);
      panel.textRects[2] = FromRect(100, 20, 180, 35);
      break;
    case PanelKind::Device:
    case PanelKind::DeviceOptions:
      panel.controlId = kDevicePanel;
      panel.edges = kOpenTop;
      break;
    case PanelKind::DeviceCaption:
      panel.controlId = kInformationPanel;
      panel.edges = kOpenBottom;
      panel.textRects[0] = FromRect(20, 15, 180, 60);
      panel.textRects[1] = FromRect(20, 55, 180, 100);
      break;
    case PanelKind::BindingFront:
      panel.controlId = kBindingFrontPanel;
      // `duplex` matters to this kind only: the front loses its bottom edge, matching the back
      // panel's open top. PanelControl::paintEvent reads the choice back from these edges.
      panel.edges = duplex ? kOpenBottom : kAllEdges;
      panel.textRects[0] = FromRect(20, 15, 180, 30);
      break;
    case PanelKind::BindingBack:
      panel.controlId = kBindingBackPanel;
      panel.edges = kOpenTop;
      panel.textRects[0] = FromRect(20, 5, 180, 20);
      break;
  }
  // A new QImage holds undefined pixels, so the flag must be set with it to have them composed
  // before the first copy.
  panel.dirty = 1;
  if (panel.buffer.isNull() || panel.buffer.size() != control->size())
    panel.buffer = QImage(control->size(), QImage::Format_RGB32);
}

void FreePanel(PicturePanel& panel) { panel.buffer = QImage(); }

// Composes nothing itself; the work waits for the next paint, and Qt merges repeated update()
// calls into one. Without a control only the flag is set.
void MarkPanelDirty(PicturePanel& panel, QWidget* control) {
  panel.dirty = 1;
  if (control != nullptr) control->update();
}

void DrawPanel(PicturePanel& panel, const QWidget& control, SheetContext* context, QPainter& target,
               const QRect& item) {
  if (panel.buffer.isNull()) return;
  if (panel.dirty != 0) {
    // The dialog's window colour serves as the key. It and the page font are read only here, so a
    // change to either shows once the panel is marked dirty.
    Compose(panel, control, context, control.palette().color(QPalette::Window));
    panel.dirty = 0;
  }
  // Copies from the buffer's top left corner without scaling.
  target.drawImage(item.topLeft(), panel.buffer, QRect(QPoint(0, 0), item.size()));
}

// Sets the flag without asking for a repaint, unlike MarkPanelDirty, so the caller has to update
// the control. Unchanged ids keep the composed buffer.
void SetDeviceCaption(PicturePanel& panel, UINT first, UINT second) {
  if (panel.captionIds[0] == first && panel.captionIds[1] == second) return;
  panel.captionIds[0] = first;
  panel.captionIds[1] = second;
  panel.dirty = 1;
}

void ClearDeviceHighlight(PicturePanel& panel) {
  if (panel.highlightId == 0 && panel.highlightOffset == PictureOffset{}) return;
  panel.highlightId = 0;
  panel.highlightOffset = {};
  panel.dirty = 1;
}

// The buffer stays null until SetUp or the first paint. The attribute tells Qt not to erase the
// background beforehand, since the copied buffer covers the whole control.
PanelControl::PanelControl(QWidget* parent, int id, PanelKind kind) : QWidget(parent) {
  setObjectName(ControlName(id));
  panel_.kind = kind;
  panel_.controlId = id;
  setAttribute(Qt::WA_OpaquePaintEvent);
}

PanelControl::~PanelControl() { FreePanel(panel_); }

void PanelControl::SetUp(bool duplex) { SetUpPanel(panel_, panel_.kind, this, duplex); }

void PanelControl::paintEvent(QPaintEvent*) {
  // Catches a resized control as well as one never set up or freed. The duplex choice is not
  // stored, so it is recovered from the edges: a binding front open at the bottom was set up for
  // duplex.
  if (panel_.buffer.size() != size()) SetUp(panel_.kind == PanelKind::BindingFront && panel_.edges == kOpenBottom);
  QPainter painter(this);
  DrawPanel(panel_, *this, ContextAbove(*this), painter, rect());
}

// The object name must stay the plain number, because paintEvent turns it back into the control
// id.
IconControl::IconControl(QWidget* parent, int id) : QWidget(parent) { setObjectName(ControlName(id)); }

void IconControl::paintEvent(QPaintEvent*) {
  SheetContext* context = ContextAbove(*this);
  if (context == nullptr) return;
  const UINT id = WithForms([&](auto forms) {
    auto& record = SettingsOf(*context, forms);
    return IconPictureId(objectName().toInt(), RuleRecord(&record), record.ExtendedSettings.FaxItem,
                         record.AuthUserInfo.SecurePrint);
  });
  // Starts fully transparent, so the dialog shows through wherever the icon has key-coloured
  // pixels or does not reach.
  QImage dc(size(), QImage::Format_ARGB32_Premultiplied);
  dc.fill(Qt::transparent);
  DrawIconPicture(dc, id);
  QPainter(this).drawImage(0, 0, dc);
}

PanelControl* PanelControlOf(QWidget* window, int id) { return dynamic_cast<PanelControl*>(ControlOf(window, id)); }

// Searches nested children too, not just direct ones. A null window gives an empty list.
std::vector<PanelControl*> PanelControls(QWidget* window) {
  std::vector<PanelControl*> controls;
  if (window != nullptr)
    for (QWidget* child : window->findChildren<QWidget*>())
      if (auto* control = dynamic_cast<PanelControl*>(child)) controls.push_back(control);
  return controls;
}

// The pointer leads into the control itself and is valid only while that control lives.
PicturePanel* PanelOf(QWidget* window, int id) {
  auto* control = PanelControlOf(window, id);
  return control != nullptr ? &control->Panel() : nullptr;
}

void RefreshPictures(QWidget* page) {
  if (page == nullptr) return;
  for (PanelControl* control : PanelControls(page)) {
    // DeviceCaption and DeviceOptions are left out because they draw from fields stored in the
    // panel, not from the page's settings.
    const PanelKind kind = control->Panel().kind;
    if (kind == PanelKind::SettingInformation || kind == PanelKind::Finishing || kind == PanelKind::Device ||
        kind == PanelKind::BindingFront || kind == PanelKind::BindingBack)
      MarkPanelDirty(control->Panel(), control);
  }
  for (QWidget* child : page->findChildren<QWidget*>())
    if (dynamic_cast<IconControl*>(child) != nullptr) child->update();
}

void AddPreviewPanels(QWidget* page) {
  // As tall as the Setting Information panel's title and eight rows need.
  constexpr int kWidth = 200, kHeight = 172, kGap = 6;
  // Taken before the page grows. A page 300 high puts the panels at 306 and ends up 484 high; x
  // runs 6, 212, 418 and ends at 624, the least width of the page. These are pixels, not dialog
  // units.
  const int top = page->height() + kGap;
  const std::pair<int, PanelKind> kPanels[] = {{kInformationPanel, PanelKind::SettingInformation},
                                               {kFinishingPanel, PanelKind::Finishing},
                                               {kDevicePanel, PanelKind::Device}};
  int x = kGap;
  for (const auto& [id, kind] : kPanels) {
    auto* control = new PanelControl(page, id, kind);
    control->setGeometry(x, top, kWidth, kHeight);
    control->SetUp();
    x += kWidth + kGap;
  }
  page->resize(std::max(page->width(), x), top + kHeight + kGap);
}

PanelControl* MakePanelControl(QWidget* window, int id, PanelKind kind, QRect rect, bool duplex) {
  auto* control = new PanelControl(window, id, kind);
  // Placement comes before SetUp because the buffer takes the control's size. The window, as Qt
  // parent, owns the control; the returned pointer is for access only.
  PlaceControl(*control, rect.x(), rect.y(), rect.width(), rect.height());
  control->SetUp(duplex);
  return control;
}

void MakeIconPicture(QWidget* window, int id, int x, int y, int width, int height) {
  auto* control = new IconControl(window, id);
  PlaceControl(*control, x, y, width, height);
}

}  // namespace qx71xpui
