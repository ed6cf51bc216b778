/*
 * Shows the font of the selected text in a toolbar with a name box and a size box, and applies
 * what the user enters there to the selection. Synchronise carries the selection's format into the
 * boxes through FormatBarGetFormat. In the other direction, eventFilter sees a box lose focus and
 * calls CommitName or CommitSize, which build a format with just the relevant mask bits and pass
 * it to FormatBarSetFormat. The selection and the screen resolution come from the shared editor
 * state.
 */
#include "leafwright/font_bar.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstring>

#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/localized_strings.h"
#include "platform/bitmap_resource.h"
#include "platform/message_box_window.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr UINT kIdsSizeRange = 62561;
constexpr int kTwipsPerInch = 1440;

// Captions qualify through the text box flag and placeholders through their field kind; pictures
// have neither.
bool TakesFont(const CDrawObj& object) { return object.textBoxFlag != 0 || object.fieldKind != 0; }

constexpr UINT kFontGlyphs = 142;  // 32 x 15: a glyph at x 0, the TrueType glyph at x 16

// The font bar's name list drawn by hand: the TrueType glyph ANDed onto an item's corner, the
// name 22 pixels right of its left edge.
class FontNameDelegate : public QStyledItemDelegate {
 public:
  FontNameDelegate(CFontNameCombo& box, int baseCharHeight)
      : QStyledItemDelegate(&box), box_(box), baseCharHeight_(baseCharHeight) {
    const HMODULE chain[] = {nullptr};
    glyphs_ = platform::gui::LoadBitmapResource(chain, kFontGlyphs);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    if ((option.state & QStyle::State_HasFocus) != 0) {
      QStyleOptionFocusRect focus;
      focus.rect = option.rect;
      focus.palette = option.palette;
      box_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &box_);
    }
    const QString text = index.data().toString();
    const FontDesc* desc = box_.DescOf(text);
    if (desc != nullptr && (desc->flags & kFontTrueType) != 0 && !glyphs_.isNull()) {
      // ANDing lets the item's background show through the white parts of the glyph. The normal
      // mode has to be restored before the name is drawn.
      painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      painter->drawImage(option.rect.topLeft(), glyphs_, QRect(16, 0, 16, 15));
      painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(option.rect.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // A row is never lower than 15 pixels, the height of the glyph.
    return {box_.width(), baseCharHeight_ > 14 ? baseCharHeight_ : 15};
  }

 private:
  CFontNameCombo& box_;
  int baseCharHeight_;
  QImage glyphs_;
};

int ScreenDpi() { return Editor().ScreenDpi > 0 ? Editor().ScreenDpi : 96; }

// Names longer than 31 bytes are cut. Clearing the array first guarantees the terminating zero,
// which strncpy alone does not.
void CopyFace(char (&target)[32], const char* face) {
  std::memset(target, 0, sizeof target);
  std::strncpy(target, face, sizeof target - 1);
}

}  // namespace

// Reports the font of the one selected text object, or the editor's default font when several are
// selected. With no text selected the face name stays empty and the call still answers true.
bool FormatBarGetFormat(CDrawView&, CHARFORMATA& format) {
  format.dwMask = 0xF800003F;
  format.dwEffects = 0x40000000;
  format.yOffset = 0;
  format.crTextColor = 0;
  std::memset(format.szFaceName, 0, sizeof format.szFaceName);
  std::vector<const CDrawObj*> texts;
  for (const CDrawObj* object : Editor().SelectionList)
    if (TakesFont(*object)) texts.push_back(object);
  if (texts.empty()) return true;
  const FontRecord& font = texts.size() == 1 ? texts.front()->font : Editor().DefaultObjectFont;
  CopyFace(format.szFaceName, font.faceName);
  format.bCharSet = font.charSet;
  format.bPitchAndFamily = font.pitchAndFamily;
  // Font heights are negative pixels and the format wants positive twips: -16 at 96 dpi gives 240,
  // which is 12 points.
  format.yHeight = font.height * -kTwipsPerInch / ScreenDpi();
  return true;
}

// Changes only what the mask names, so setting a size keeps the face and the reverse. The undo
// snapshot has to be taken before the first object is altered.
void FormatBarSetFormat(CDrawView& view, const CHARFORMATA& format) {
  view.TakeUndoSnapshot();
  for (CDrawObj* object : Editor().SelectionList) {
    if (!TakesFont(*object)) continue;
    if ((format.dwMask & (CFM_FACE | CFM_CHARSET)) != 0) {
      CopyFace(object->font.faceName, format.szFaceName);
      object->font.charSet = format.bCharSet;
      object->font.pitchAndFamily = format.bPitchAndFamily;
    }
    // The reverse of the conversion in FormatBarGetFormat, with 720 added to round to the nearest
    // pixel: 240 twips at 96 dpi give (23040 + 720) / 1440 = 16, stored as -16.
    if ((format.dwMask & CFM_SIZE) != 0)
      object->font.height = -static_cast<std::int32_t>((std::int64_t(format.yHeight) * ScreenDpi() + 720) / 1440);
    // Open editors are brought up to date with the new font before they are closed below.
    view.RefreshTextEditor(object);
  }
  view.OnMoveTool();
  view.CloseTextEditors();
  Editor().UndoAvailable = 1;
  Editor().DragState = 3;
  view.GetDocument().SetModifiedFlag();
  view.OnUpdate(kHintList);
}

CFontBar::CFontBar(CDrawView& view, QWidget* parent) : QToolBar(parent), view_(view) {
  setObjectName("133");
  name_ = new CFontNameCombo(this);
  size_ = new CFontSizeCombo(this);
  const int charWidth = fontMetrics().averageCharWidth();
  name_->setFixedWidth(charWidth * 96 / 5);
  size_->setFixedWidth(charWidth * 10);
  name_->setItemDelegate(new FontNameDelegate(*name_, fontMetrics().height()));
  addWidget(name_);
  addWidget(size_);
  name_->FillFontList(1);
  // Keyboard focus sits in a combo box's inner line edit, so the filter is installed there as
  // well; eventFilter commits on the line edit's focus loss.
  for (QWidget* box : {static_cast<QWidget*>(name_), static_cast<QWidget*>(size_)}) {
    box->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit())
      combo->lineEdit()->installEventFilter(this);
  }
}

void CFontBar::Synchronise() {
  // While the user is in either box nothing is refreshed, so a half-typed entry is not
  // overwritten. The ancestor tests cover the inner line edits and the popup lists.
  if (name_->hasFocus() || size_->hasFocus() || name_->isAncestorOf(QApplication::focusWidget()) ||
      size_->isAncestorOf(QApplication::focusWidget()))
    return;
  CHARFORMATA format;
  if (!FormatBarGetFormat(view_, format)) return;
  if ((format.dwMask & (CFM_FACE | CFM_CHARSET)) == (CFM_FACE | CFM_CHARSET))
    name_->SelectFont(format.szFaceName, format.bCharSet);
  else
    name_->setEditText({});
  const auto& selection = Editor().SelectionList;
  // The boxes are usable for a single selected object that is a caption or has no field kind above
  // 1. A placeholder, with kind 2 or higher and no text box flag, disables and empties them.
  const bool one = selection.size() == 1 && (selection.front()->textBoxFlag != 0 || selection.front()->fieldKind <= 1);
  name_->setEnabled(one);
  size_->setEnabled(one);
  if (!one) {
    name_->setEditText({});
    size_->setEditText({});
    return;
  }
  size_->FillSizes(format.szFaceName);
  if ((format.dwMask & CFM_SIZE) != 0)
    size_->ShowTwips(format.yHeight);
  else
    size_->setEditText({});
}

void CFontBar::CommitName() {
  const QString text = name_->currentText();
  if (text.isEmpty()) return;
  CHARFORMATA format;
  format.dwMask = CFM_FACE | CFM_CHARSET;
  // A name from the list brings its own character set and pitch. One typed by hand that the list
  // does not know is still applied, with the default character set and no pitch information.
  if (const FontDesc* desc = name_->DescOf(text)) {
    CopyFace(format.szFaceName, desc->faceName.c_str());
    format.bCharSet = desc->charSet;
    format.bPitchAndFamily = desc->pitchAndFamily;
  } else {
    CopyFace(format.szFaceName, platform::WideToAnsi(text.toStdU16String()).c_str());
    format.bCharSet = 1;
    format.bPitchAndFamily = 0;
  }
  FormatBarSetFormat(view_, format);
}

void CFontBar::CommitSize() {
  const int twips = size_->Twips();
  // -1 means the box holds no usable size, and the selection is left as it is.
  if (twips == -1) return;
  // A size outside the accepted range brings up a message and changes nothing.
  if (SizeRefused(twips)) {
    Editor().SwallowNextPress = 1;
    const std::string text = CLrcText().GetString(kIdsSizeRange);
    const std::string caption = CLrcText().GetString(57344);
    platform::MessageBoxA(static_cast<QWidget*>(this), text.c_str(), caption.c_str(), 0x40 /* MB_ICONINFORMATION */);
    return;
  }
  CHARFORMATA format;
  format.dwMask = CFM_SIZE;
  format.yHeight = twips;
  FormatBarSetFormat(view_, format);
}

// Commits an entry when its line edit loses focus. The event is then passed on to the base class,
// so the boxes still handle it themselves.
bool CFontBar::eventFilter(QObject* watched, QEvent* event) {
  const bool inName = watched == name_ || watched == name_->lineEdit();
  if (event->type() == QEvent::MouseButtonPress && inName && onNamePressed) onNamePressed();
  if (event->type() == QEvent::FocusOut && watched == name_->lineEdit()) CommitName();
  if (event->type() == QEvent::FocusOut && watched == size_->lineEdit()) CommitSize();
  return QToolBar::eventFilter(watched, event);
}

}  // namespace leafwright
