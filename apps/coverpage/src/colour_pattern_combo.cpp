/*
 * A combo box of colours and hatch patterns, whose items hold a text and a 32-bit colour as item
 * data. The open list, through its delegate, and the closed box, through paintEvent, both draw
 * with DrawItem, so an entry looks alike in both places. The pattern over a swatch is chosen by
 * comparing the item's text with the localized names, not by the colour, so an entry must be
 * inserted under exactly that text to get its pattern.
 */
#include "leafwright/colour_pattern_combo.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "leafwright/menu_texts.h"

namespace leafwright {

namespace {

QString Localized(int id) { return QString::fromStdU16String(LocalizedText(id)); }

// Red goes in the low byte: pure red gives 0x0000FF and pure blue 0xFF0000. FromColorRef must
// unpack in the same order.
std::uint32_t ToColorRef(const QColor& c) {
  return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}
QColor FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

class PatternItemDelegate : public QStyledItemDelegate {
 public:
  // The combo is also the delegate's parent and deletes it, since setItemDelegate does not take
  // ownership.
  explicit PatternItemDelegate(CColorPatternCombo& combo) : QStyledItemDelegate(&combo), combo_(combo) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    combo_.DrawItem(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected),
                    option.state.testFlag(QStyle::State_HasFocus));
  }

 private:
  CColorPatternCombo& combo_;
};

}  // namespace

std::uint32_t SystemWindowColour() { return ToColorRef(QApplication::palette().color(QPalette::Base)); }
std::uint32_t SystemWindowTextColour() { return ToColorRef(QApplication::palette().color(QPalette::Text)); }

CColorPatternCombo::CColorPatternCombo(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new PatternItemDelegate(*this));
  const std::pair<int, std::uint32_t> defaults[] = {{62522, SystemWindowTextColour()}, {62523, 0}, {62524, 0xFFFFFF}};
  for (const auto& [id, colour] : defaults) InsertLast(Localized(id), colour);
}

// With nothing selected this gives 0, the same value as black; SelectedName tells the two apart by
// its empty text.
std::uint32_t CColorPatternCombo::SelectedColour() const { return currentIndex() < 0 ? 0 : currentData().toUInt(); }

QString CColorPatternCombo::SelectedName() const { return currentIndex() < 0 ? QString() : currentText(); }

// Searches from the end, so of several items with one colour the last is chosen. Without a match
// the selection stays as it was.
void CColorPatternCombo::SelectColour(std::uint32_t colour) {
  for (int i = count() - 1; i >= 0; --i)
    if (itemData(i).toUInt() == colour) return setCurrentIndex(i);
}

void CColorPatternCombo::SelectName(const QString& name) {
  for (int i = count() - 1; i >= 0; --i)
    if (itemText(i).compare(name, Qt::CaseInsensitive) == 0) return setCurrentIndex(i);
}

// Removes one item at most, the first match from the front, whereas SelectName takes the last.
bool CColorPatternCombo::RemoveName(const QString& name) {
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
      removeItem(i);
      return true;
    }
  return false;
}

bool CColorPatternCombo::RemoveColour(std::uint32_t colour) {
  for (int i = 0; i < count(); ++i)
    if (itemData(i).toUInt() == colour) {
      removeItem(i);
      return true;
    }
  return false;
}

int CColorPatternCombo::InsertFirst(const QString& text, std::uint32_t colour) {
  insertItem(0, text, QVariant::fromValue(colour));
  return 0;
}

int CColorPatternCombo::InsertLast(const QString& text, std::uint32_t colour) {
  addItem(text, QVariant::fromValue(colour));
  return count() - 1;
}

void CColorPatternCombo::DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused) const {
  if (index < 0 || index >= count()) return;
  const QPalette& pal = palette();
  painter.save();
  const QColor windowText = pal.color(QPalette::Text);
  painter.fillRect(rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  // A selected item's text is the inverse of the normal text colour: black (0, 0, 0) turns into
  // white (255, 255, 255).
  const QColor textColour = !isEnabled() ? pal.color(QPalette::Disabled, QPalette::WindowText)
                            : selected
                                ? QColor(255 - windowText.red(), 255 - windowText.green(), 255 - windowText.blue())
                                : windowText;
  // The swatch: 2 pixels inside the left, top and bottom edges, to a quarter of the width.
  const int l = rect.left() + 2, t = rect.top() + 2, r = rect.left() + rect.width() / 4, b = rect.bottom() - 2;
  // A disabled combo fills the swatch with the grey text colour, which hides the item's own
  // colour.
  painter.fillRect(QRect(QPoint(l, t), QPoint(r, b)),
                   isEnabled() ? FromColorRef(itemData(index).toUInt()) : textColour);
  painter.setPen(Qt::black);
  // drawRect paints one pixel beyond the rectangle's right and bottom, so the corner is pulled in
  // by 1 to keep the frame on the edge of the fill.
  painter.drawRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
  const QString name = itemText(index);
  const auto line = [&](int x1, int y1, int x2, int y2) { painter.drawLine(x1, y1, x2, y2); };
  // The points a third and two thirds along each side: l = 2 and r = 32 give v1 = 12 and v2 = 22.
  const int v1 = (r + 2 * l) / 3, v2 = (l + 2 * r) / 3, h1 = (b + 2 * t) / 3, h2 = (t + 2 * b) / 3;
  const bool grid = name == Localized(62526);
  if (name == Localized(62521)) {
    line(l, t, r, b);
    line(l, b, r, t);
  } else if (name == Localized(62525)) {
    // Two strokes rising to the right between quarter points of the sides: with l = 2 and r = 32
    // the first starts at x = 9.
    line((r + 3 * l) / 4, b, r, (b + 3 * t) / 4);
    line((l + 3 * r) / 4, t, l, (t + 3 * b) / 4);
  } else if (name == Localized(62527) || name == Localized(62528)) {
    // Both patterns share the two falling strokes; the diamond adds the two rising ones that cross
    // them.
    const bool diamond = name == Localized(62527);
    line(l, (b + 3 * t) / 4, (l + 3 * r) / 4, b);
    if (diamond) line((r + 3 * l) / 4, b, r, (b + 3 * t) / 4);
    line(r, (t + 3 * b) / 4, (r + 3 * l) / 4, t);
    if (diamond) line((l + 3 * r) / 4, t, l, (t + 3 * b) / 4);
  }
  // The grid takes this branch and the next, and so gets both pairs of lines.
  if (grid || name == Localized(62530)) {
    line(v1, t, v1, b);
    line(v2, t, v2, b);
  }
  if (grid || name == Localized(62529)) {
    line(l, h1, r, h1);
    line(l, h2, r, h2);
  }
  painter.setPen(textColour);
  painter.drawText(QRect(r + 2, rect.top() + 2, rect.right() - r - 2, rect.height() - 2),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, name);
  if (focused) {
    painter.setPen(QPen(textColour, 1, Qt::DotLine));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

void CColorPatternCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The closed box is drawn as not selected even when it has focus, which shows as the dotted
  // frame alone. An index of -1 makes DrawItem return at once and leaves the field empty.
  DrawItem(painter, field, currentIndex(), false, hasFocus());
}

}  // namespace leafwright
