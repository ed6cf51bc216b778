// Editing a text object in place: the text box laid over the object, formatted like it, and its
// text copied back when editing ends.
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "leafwright/draw_view.h"
#include "leafwright/in_place_text_box.h"
#include "platform/font_conversion.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr BYTE kJapaneseCharset = 128;

LOGFONTW WideLogFont(const FontRecord& font) {
  LOGFONTW lf{};
  lf.lfHeight = font.height;
  lf.lfWidth = font.width;
  lf.lfEscapement = font.escapement;
  lf.lfOrientation = font.orientation;
  lf.lfWeight = font.weight;
  lf.lfItalic = font.italic;
  lf.lfUnderline = font.underline;
  lf.lfStrikeOut = font.strikeOut;
  lf.lfCharSet = font.charSet;
  lf.lfOutPrecision = font.outPrecision;
  lf.lfClipPrecision = font.clipPrecision;
  lf.lfQuality = font.quality;
  lf.lfPitchAndFamily = font.pitchAndFamily;
  // The length is bounded by the array, as a face name that fills it has no terminating zero.
  const std::u16string face =
      platform::AnsiToWide(std::string(font.faceName, strnlen(font.faceName, sizeof font.faceName)));
  // Stops one short of the array, so the zeroed structure still supplies the terminator.
  for (std::size_t i = 0; i < face.size() && i + 1 < LF_FACESIZE; ++i) lf.lfFaceName[i] = static_cast<WCHAR>(face[i]);
  return lf;
}

// The object's font height in twips at the zoom step.
int TwipsAtZoom(const FontRecord& font, int dpi, int zoomStep) {
  // A negative height gives positive twips: -16 at 96 dpi gives 240, which is 480 at step 1, 120
  // at step -1 and 60 at step -2. A positive height gives a negative result, which
  // ApplyCharacterFormat does not use as a size. The 64-bit product avoids overflow.
  int twips = dpi > 0 ? static_cast<int>(std::int64_t{font.height} * -1440 / dpi) : 0;
  switch (zoomStep) {
    case 1:
      return twips * 2;
    case -1:
      return twips / 2;
    case -2:
      return twips / 4;
    default:
      return twips;
  }
}

// The extra line spacing in twips that makes the box's lines fall as the page draws them.
int ExtraSpacing(const FontRecord& font, int cy, int dpi, int zoomStep) {
  const int m0 = std::abs(font.height);
  if (font.charSet == kJapaneseCharset) {
    int extra = 0;
    switch (zoomStep) {
      case 0:
        // Japanese fonts take their spacing from the line height alone: a cy of 20 gives 40 here,
        // or 55 when the font height is 11 or less.
        extra = cy * 2 + (m0 <= 11 ? 15 : 0);
        break;
      case 1:
        extra = cy * 4;
        break;
      case -1:
        extra = cy;
        break;
      default:
        extra = cy / 2 + (m0 >= 43 && m0 <= 47 ? 5 : 0);
        break;
    }
    // "Meiryo" in its own name.
    if (platform::AnsiToWide(font.faceName) == u"\u30E1\u30A4\u30EA\u30AA") extra *= 3;
    return extra;
  }
  int m = m0;
  // At the reduced steps a height that is not a multiple of 4 is lowered by one before the
  // difference is taken: 18 becomes 17, 16 stays.
  if ((zoomStep == -1 || zoomStep == -2) && m % 4 != 0) m -= 1;
  int o = 0;
  switch (zoomStep) {
    case 0:
      // A pixel is 15 twips at 96 dpi: a cy of 19 and a height of 16 give 45.
      o = (cy - m) * 15;
      break;
    case 1:
      o = (cy - m) * 30;
      break;
    case -1:
      // The division comes first and truncates: a difference of 3 gives 1 * 15 = 15, not 22.
      o = (cy - m) / 2 * 15;
      break;
    default:
      o = (cy - m) / 4 * 15;
      break;
  }
  // The steps above count in 96 dpi pixels, so the result is scaled to the screen: 45 becomes 36
  // at 120 dpi.
  return dpi > 0 ? o * 96 / dpi : 0;
}

// The format goes to the existing text, to the document's default font and to the current format,
// so that what is typed next looks the same. The size follows the zoom step.
void ApplyCharacterFormat(CInPlaceTextBox& editor, const CDrawObj& object) {
  const EditorState& e = Editor();
  QFont font = platform::gui::FontFromLogFont(WideLogFont(object.font), e.ScreenDpi > 0 ? e.ScreenDpi : 96);
  font.setBold(object.font.weight >= 700);
  font.setItalic(object.font.italic == 1);
  font.setUnderline(object.font.underline != 0);
  font.setStrikeOut(object.font.strikeOut != 0);
  const int twips = TwipsAtZoom(object.font, e.ScreenDpi, e.ZoomStep);
  // Twenty twips make a point, so 240 gives 12 points. Without a positive value the converted font
  // keeps its own size.
  if (twips > 0) font.setPointSizeF(twips / 20.0);
  QTextCharFormat format;
  format.setFont(font);
  format.setForeground(ColourFromBgr(object.textColour));
  editor.setCurrentFont(font);
  editor.setTextColor(ColourFromBgr(object.textColour));
  editor.document()->setDefaultFont(font);
  QTextCursor all(editor.document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  editor.mergeCurrentCharFormat(format);
}

void ApplyTextAndBackground(CInPlaceTextBox& editor, const CDrawObj& object) {
  const std::u16string text = platform::AnsiToWide(object.text);
  QString plain = QString::fromStdU16String(text);
  // The object stores CR LF line ends and the box uses LF alone; CommitTextEditor turns them back.
  plain.replace("\r\n", "\n");
  // Read before the text is replaced, so that the format ApplyCharacterFormat left can be merged
  // over the new text. That function must therefore run first.
  const QTextCharFormat format = editor.currentCharFormat();
  // New text takes the default block format: the box's alignment is set on it again.
  QTextBlockFormat block;
  block.setAlignment(editor.alignment());
  editor.setPlainText(plain);
  QTextCursor all(editor.document());
  all.select(QTextCursor::Document);
  all.mergeCharFormat(format);
  all.mergeBlockFormat(block);
  QPalette colours = editor.palette();
  colours.setColor(QPalette::Base, object.brush.style == 2 ? QColor(Qt::white) : ColourFromBgr(object.brush.colour));
  editor.setPalette(colours);
  editor.viewport()->setAutoFillBackground(true);
}

void ApplyLineSpacing(CInPlaceTextBox& editor, const CDrawObj& object) {
  const EditorState& e = Editor();
  QFont measured = platform::gui::FontFromLogFont(WideLogFont(object.font), 96);
  // The line is measured at the unzoomed pixel height, as ExtraSpacing applies the zoom itself.
  // The minimum of 1 is there because Qt takes no pixel size of 0.
  measured.setPixelSize(std::max(1, std::abs(object.font.height)));
  const int cy = QFontMetrics(measured).height();
  const int twips = TwipsAtZoom(object.font, e.ScreenDpi, e.ZoomStep);
  const int spacing = ExtraSpacing(object.font, cy, e.ScreenDpi, e.ZoomStep) + twips;
  QTextBlockFormat block;
  // A fixed line height is given in pixels. With a height of -16, a cy of 19, 96 dpi and step 0
  // the spacing is 45 + 240 = 285 twips, which gives 19 pixels.
  block.setLineHeight(spacing * (e.ScreenDpi > 0 ? e.ScreenDpi : 96) / 1440.0, QTextBlockFormat::FixedHeight);
  QTextCursor all(editor.document());
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(block);
}

}  // namespace

// Opens the box on the object selected last. A box already open on it is deleted first, and its
// text is not copied back.
void CDrawView::OpenTextEditor(const DocRect& rect) {
  auto& selection = Editor().SelectionList;
  if (selection.empty()) return;
  CDrawObj* object = selection.back();
  if (CInPlaceTextBox* open = TextEditorOf(object)) {
    editors_.erase(object);
    delete open;
  }
  // The flags are set before the box is created, so they stay set if Create returns null;
  // CommitTextEditor clears them in that case too.
  object->editing = 1;
  object->selectionEdit = 1;
  CInPlaceTextBox* editor = CInPlaceTextBox::Create(TextEditorRect(*object, rect), viewport(), object->alignment);
  if (!editor) return;
  editors_[object] = editor;
  // The order matters: the text step reuses the character format, and the spacing must be merged
  // into the blocks that the new text creates. The textChanged connection comes last, so that
  // filling the box does not mark the document as modified.
  ApplyCharacterFormat(*editor, *object);
  ApplyTextAndBackground(*editor, *object);
  ApplyLineSpacing(*editor, *object);
  // What the user types changes the document, so that saving and closing see it.
  connect(editor, &QTextEdit::textChanged, this, [this] { document_.SetModifiedFlag(); });
  editor->setFocus();
  OnUpdate(kHintList);
}

QRect CDrawView::TextEditorRect(const CDrawObj& object, const DocRect& rect) const {
  // Half the pen width plus one on each side keeps the box inside the object's border: a width of
  // 5 insets it by 3.
  const int insetX = object.pen.widthX / 2 + 1, insetY = object.pen.widthY / 2 + 1;
  return LogicalRectToClient(rect).adjusted(insetX, insetY, -insetX, -insetY);
}

void CDrawView::RefreshTextEditor(CDrawObj* object) {
  CInPlaceTextBox* editor = TextEditorOf(object);
  if (!editor || !object->editing) return;
  // Reformatting changes the box's text, and without the blocker that would mark the document as
  // modified.
  const QSignalBlocker quiet(editor);
  // Replacing the text resets the block formats, so the first block's format is saved here and
  // merged into all blocks at the end.
  const QTextBlockFormat spacing = editor->document()->begin().blockFormat();
  ApplyCharacterFormat(*editor, *object);
  ApplyTextAndBackground(*editor, *object);
  QTextCursor all(editor->document());
  all.select(QTextCursor::Document);
  all.mergeBlockFormat(spacing);
}

void CDrawView::CommitTextEditor(CDrawObj* object) {
  // Without an editor window (an alignment the box has no style for) the object keeps its text.
  if (CInPlaceTextBox* editor = TextEditorOf(object)) {
    QString text = editor->toPlainText();
    text.replace("\n", "\r\n");
    object->text = platform::WideToAnsi(text.toStdU16String());
    // The box is dropped only after its text has been stored in the object.
    DiscardTextEditor(object);
    InvalidateObject(object);
  }
  object->editing = 0;
  object->selectionEdit = 0;
}

// Closes the box without copying its text; CommitTextEditor stores the text before calling this.
void CDrawView::DiscardTextEditor(const CDrawObj* object) {
  CInPlaceTextBox* editor = TextEditorOf(object);
  if (!editor) return;
  // The entry goes at once, so TextEditorOf no longer finds a box that is only waiting to be
  // deleted.
  editors_.erase(object);
  // Deleted later: the editor may be the receiver of the event that ends it.
  disconnect(editor, nullptr, this, nullptr);
  editor->hide();
  editor->deleteLater();
}

// Open boxes are discarded, not committed, since their objects are going away. Each discard erases
// its map entry, which ends the loop. The selection is cleared too, as it holds pointers to those
// objects.
void CDrawView::OnDeleteContents() {
  while (!editors_.empty()) DiscardTextEditor(editors_.begin()->first);
  EditorState& e = Editor();
  e.SelectionList.clear();
  e.UndoAvailable = 0;
  if (!e.UndoSnapshotFile.empty()) {
    std::error_code ignored;
    // A snapshot that is already gone or cannot be removed does not stop the clearing.
    std::filesystem::remove(e.UndoSnapshotFile, ignored);
    e.UndoSnapshotFile.clear();
  }
  viewport()->update();
}

// The object must still be alive here, as its area is invalidated before the selection forgets it.
void CDrawView::OnObjectRemoved(const CDrawObj& object) {
  DiscardTextEditor(&object);
  if (!IsSelected(&object)) return;
  InvalidateObject(&object);
  ForgetSelected(&object);
}

// Commits the text of each text box object under edit, so that the document holds what was typed.
void CDrawView::CloseTextEditors() {
  for (const auto& object : document_.Objects())
    if (object->textBoxFlag != 0 && object->editing && object->selectionEdit) CommitTextEditor(object.get());
}

}  // namespace leafwright
