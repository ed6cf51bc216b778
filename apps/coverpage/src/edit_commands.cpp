// The editing view's commands on objects: the one-step undo, the clipboard, stacking order,
// aligning edges and the text format, with their enabled and checked states.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>
#include <fstream>
#include <iterator>

#include "leafwright/command_ids.h"
#include "leafwright/draw_view.h"
#include "leafwright/in_place_text_box.h"
#include "leafwright/localized_strings.h"
#include "leafwright/object_handles.h"
#include "leafwright/object_list.h"
#include "leafwright/picture_files.h"
#include "platform/message_box_window.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr int kIdsAppTitle = 129;
constexpr int kIdsCommandFailed = 61705;
// Document y grows upward, so a paste adds this to x and subtracts it from y: the copy lands to
// the right of and below its source.
constexpr std::int32_t kPasteOffset = 10;

// The message is looked up by id and converted to UTF-16. Both strings are locals because the
// message box is handed bare pointers into them. A null owner gives a window handle of 0.
void ShowError(QWidget* owner, int textId) {
  const CLrcText texts;
  const std::u16string text = platform::AnsiToWide(texts.GetString(static_cast<UINT>(textId)));
  const std::u16string caption = platform::AnsiToWide(texts.GetString(kIdsAppTitle));
  MessageBoxW(reinterpret_cast<HWND>(owner ? owner->winId() : 0), reinterpret_cast<const WCHAR*>(text.c_str()),
              reinterpret_cast<const WCHAR*>(caption.c_str()), MB_OK | MB_ICONERROR);
}

// A file that cannot be opened gives an empty vector, the same result as an empty file, so the
// caller has to treat "no bytes" as a failure itself.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Extends an empty editor selection over the character after the caret.
void SelectNextCharacterWhenEmpty(CInPlaceTextBox& editor) {
  QTextCursor cursor = editor.textCursor();
  if (cursor.hasSelection()) return;
  // At the end of the text the caret cannot move, so the selection stays empty and a following
  // delete removes nothing.
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  editor.setTextCursor(cursor);
}

}  // namespace

bool CDrawView::SingleEditing() const { return SingleEditor() != nullptr; }

// Text commands go to an editor only when exactly one object is selected, both of its editing
// flags are set and it has an editor. In every other case the result is null and the callers act
// on whole objects instead, so a null test is needed at each use.
CInPlaceTextBox* CDrawView::SingleEditor() const {
  const auto& selection = Editor().SelectionList;
  if (selection.size() != 1) return nullptr;
  const CDrawObj* object = selection.front();
  if (!object->editing || !object->selectionEdit) return nullptr;
  return TextEditorOf(object);
}

// Collects what EditCommandState needs to judge a command. The fields set under the two conditions
// keep their defaults when there is no single editor or no clipboard data.
EditContext CDrawView::CurrentEditContext() const {
  EditContext context;
  context.selection = Editor().SelectionList;
  context.documentHasObjects = !document_.Objects().empty();
  context.undoAvailable = Editor().UndoAvailable != 0;
  if (CInPlaceTextBox* editor = SingleEditor()) {
    context.singleEditing = true;
    context.editorHasSelection = editor->textCursor().hasSelection();
    context.editorCanUndo = editor->document()->isUndoAvailable();
    context.editorCanPaste = editor->canPaste();
  }
  if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
    context.clipboardHasObjects = data->hasFormat(kNativeClipboardMime);
    // An image that comes with text does not count as bitmap only.
    context.clipboardHasBitmapOnly = data->hasImage() && !data->hasText();
  }
  return context;
}

// Answers for the view's own commands here and passes every other id to EditCommandState with a
// fresh context. OnCommand asks this first, so a command reported as disabled does not run.
CommandState CDrawView::StateOf(int id) const {
  using namespace commands;
  switch (id) {
    case kGrid:
      return {true, gridShown_};
    case kZoomIn:
      // UnitsPerInch falls as the view zooms in. At 96 dpi, zooming in is allowed while it is
      // above 48 and zooming out while it is below 384, which are the end values
      // UnitsPerInchOfStep can give.
      return {Editor().ScreenDpi / 2 < Editor().UnitsPerInch};
    case kZoomOut:
      return {Editor().UnitsPerInch < 4 * Editor().ScreenDpi};
    case kMoveTool:
    case kTextTool:
    case kLineTool:
    case kRectangleTool:
    case kEllipseTool:
    case kFreehandTool:
      return {true, ToolChecked(id)};
    case kPicture:
    case kQuickPicture:
    case kPositionPane:
    case kSizePane:
      return {true};
    default:
      break;
  }
  // These two id ranges are the ones OnCommand sends to OnInsertField; change both places
  // together.
  if (id >= 32780 && id <= 32795) return {true};
  if (id >= 32825 && id <= 32836) return {true};
  return EditCommandState(id, CurrentEditContext());
}

void CDrawView::OnCommand(int id) {
  using namespace commands;
  // The state is worked out again at this moment, so a command from a stale menu or shortcut is
  // dropped before it reaches a handler.
  if (!StateOf(id).enabled) return;
  switch (id) {
    case kGrid:
      return OnGrid();
    case kZoomIn:
      return OnZoomIn();
    case kZoomOut:
      return OnZoomOut();
    case kUndo:
      return OnEditUndo();
    case kDelete:
      return OnEditDelete();
    case kCut:
      return OnEditCut();
    case kCopy:
      return OnEditCopy();
    case kPaste:
      return OnEditPaste();
    case kSelectAll:
      return OnEditSelectAll();
    case kBringToFront:
      return OnBringToFront();
    case kSendToBack:
      return OnSendToBack();
    case kBringForward:
      return OnBringForward();
    case kSendBackward:
      return OnSendBackward();
    case kAlignLeft:
    case kAlignRight:
    case kAlignTop:
    case kAlignBottom:
      return OnAlignEdges(id);
    case kTextLeft:
      return OnTextAlign(1);
    case kTextCentre:
      return OnTextAlign(2);
    case kTextRight:
      return OnTextAlign(3);
    case kBold:
    case kItalic:
    case kUnderline:
      return OnFontStyle(id);
    case kPicture:
    case kQuickPicture:
      return OnInsertPicture();
    default:
      break;
  }
  // Ids that have no case of their own are either field insertions, known by range, or tool
  // choices.
  if ((id >= 32780 && id <= 32795) || (id >= 32825 && id <= 32836)) return OnInsertField(id);
  OnToolCommand(id);
}

// Writes the whole document to a single file that each snapshot overwrites, which is why undo has
// one step. It must be called before the change it guards. It does not touch UndoAvailable; the
// callers set that once their change is made.
void CDrawView::TakeUndoSnapshot() {
  CloseTextEditors();
  // Open editors are closed first so that their text is in the objects when the document is
  // serialized.
  EditorState& e = Editor();
  const std::vector<std::uint8_t> bytes = document_.Serialize();
  if (!e.UndoSnapshotFile.empty()) {
    std::ofstream out(e.UndoSnapshotFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Only a successful flush ends here. A failed open or write leaves the stream in a failed
    // state, so control falls through to making a new file.
    if (out.flush()) return;
  }
  // The first snapshot, or one whose file went away, makes a new file.
  try {
    e.UndoSnapshotFile = StorePictureInTempFile(bytes);
  } catch (const std::system_error&) {
    // An empty name means there is no snapshot; OnEditUndo then has no bytes to read.
    e.UndoSnapshotFile.clear();
  }
}

void CDrawView::OnEditUndo() {
  // While a single editor is open, undo belongs to its text and the document snapshot is left
  // alone, even if the editor has nothing to undo.
  if (CInPlaceTextBox* editor = SingleEditor()) {
    if (editor->document()->isUndoAvailable()) editor->undo();
    return;
  }
  EditorState& e = Editor();
  const std::vector<std::uint8_t> bytes =
      e.UndoSnapshotFile.empty() ? std::vector<std::uint8_t>() : ReadWholeFile(e.UndoSnapshotFile);
  // The snapshot is read whole before the document changes: a damaged one leaves it as it is.
  try {
    CDrawDoc trial;
    // The bytes are parsed into a throwaway document first. Its picture callback returns an empty
    // path, so the trial does not store pictures through it.
    trial.Serialize(bytes, [](std::span<const std::uint8_t>) { return std::filesystem::path(); });
  } catch (const CptFormatError&) {
    ShowError(this, kIdsCommandFailed);
    return;
  }
  // The editors are keyed by object pointers and the selection holds such pointers too. Both are
  // emptied before the reload replaces the objects, or they would point at objects that no longer
  // exist.
  for (auto& [object, editor] : editors_) delete editor;
  editors_.clear();
  e.SelectionList.clear();
  // The old page size is kept so that the extent is set again only if the snapshot had a different
  // one.
  const std::int32_t width = document_.PageWidth(), height = document_.PageHeight();
  try {
    document_.Serialize(bytes);
  } catch (const std::exception&) {
    ShowError(this, kIdsCommandFailed);
  }
  // The step is used up whether or not the reload worked, and no new snapshot is taken, so there
  // is no redo.
  e.UndoAvailable = 0;
  document_.SetModifiedFlag();
  if (width != document_.PageWidth() || height != document_.PageHeight())
    SetPageExtent(document_.PageWidth(), document_.PageHeight());
  OnUpdate(kHintAll);
}

// With a single open editor this deletes text, the selected part or else the character after the
// caret. Otherwise it deletes the selected objects, together with their picture files and editors.
void CDrawView::OnEditDelete() {
  OnMoveTool();
  OnUpdate(kHintList);
  if (CInPlaceTextBox* editor = SingleEditor()) {
    SelectNextCharacterWhenEmpty(*editor);
    editor->textCursor().removeSelectedText();
    return;
  }
  // The snapshot has to be written before the loop removes picture files and objects.
  TakeUndoSnapshot();
  EditorState& e = Editor();
  // The loop runs over a copy because its body takes objects out of SelectionList. RemoveObject
  // comes last in each pass, since the steps before it still use the object.
  for (CDrawObj* object : std::vector<CDrawObj*>(e.SelectionList)) {
    if (!object->picturePath.empty()) {
      std::error_code ignored;
      std::filesystem::remove(object->picturePath, ignored);
    }
    if (CInPlaceTextBox* editor = TextEditorOf(object)) {
      // The map entry goes before its editor is deleted, so editors_ does not hold a dangling
      // pointer.
      editors_.erase(object);
      delete editor;
    }
    ForgetSelected(object);
    InvalidateObject(object);
    document_.RemoveObject(object);
  }
  e.SelectionList.clear();
  e.UndoAvailable = 1;
}

void CDrawView::OnEditCopy() {
  OnMoveTool();
  if (CInPlaceTextBox* editor = SingleEditor()) {
    SelectNextCharacterWhenEmpty(*editor);
    editor->copy();
    return;
  }
  const std::vector<std::uint8_t> bytes = WriteObjectList(Editor().SelectionList);
  auto* data = new QMimeData;
  data->setData(kNativeClipboardMime,
                QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  // The clipboard takes ownership of the QMimeData, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

// Cut is a copy followed by a delete. In an open editor with nothing selected, the copy extends
// the selection by one character and the delete then finds that selection, so both act on the same
// character.
void CDrawView::OnEditCut() {
  OnMoveTool();
  // Remembered before the delete, because the answer decides at the end whether this was an object
  // change that can be undone from the snapshot.
  const bool single = SingleEditing();
  if (!single) TakeUndoSnapshot();
  if (!Editor().SelectionList.empty()) {
    OnEditCopy();
    OnEditDelete();
  }
  if (!single) Editor().UndoAvailable = 1;
}

// An open editor takes the clipboard's plain text. Otherwise the native object format is preferred
// and an image is used only when that format is absent. Pasted objects replace the selection.
void CDrawView::OnEditPaste() {
  OnMoveTool();
  EditorState& e = Editor();
  if (CInPlaceTextBox* editor = SingleEditor()) {
    editor->insertPlainText(QGuiApplication::clipboard()->text());
  } else {
    TakeUndoSnapshot();
    OnUpdate(kHintList);
    e.SelectionList.clear();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasFormat(kNativeClipboardMime)) {
      const QByteArray bytes = data->data(kNativeClipboardMime);
      std::vector<std::unique_ptr<CDrawObj>> read;
      try {
        read = ReadObjectList(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())),
            &document_);
      } catch (const CptFormatError&) {
        // After a format error the list stays empty, so the loop below adds nothing.
        ShowError(this, kIdsCommandFailed);
      }
      for (auto& object : read) {
        // A freehand object has its points shifted as well as its rectangle, so that the two stay
        // together.
        if (IsFreehand(*object)) object->OffsetPoints(kPasteOffset, -kPasteOffset);
        DocRect& r = object->position;
        // The sums are made in 64 bits and clamped, so a position near the 32-bit limit does not
        // overflow. A left of 100 and a top of -50 become 110 and -60.
        r = {Clamp32(std::int64_t{r.left} + kPasteOffset), Clamp32(std::int64_t{r.top} - kPasteOffset),
             Clamp32(std::int64_t{r.right} + kPasteOffset), Clamp32(std::int64_t{r.bottom} - kPasteOffset)};
        if (!IsFreehand(*object)) document_.OffsetPastedObject(*object);
        // AddObject takes over the object, so the selection uses the reference it returns, not the
        // moved-from pointer.
        CDrawObj& added = document_.AddObject(std::move(object));
        e.SelectionList.push_back(&added);
      }
    } else if (data && data->hasImage()) {
      PasteBitmap(qvariant_cast<QImage>(data->imageData()));
    }
    e.UndoAvailable = 1;
  }
  document_.SetModifiedFlag();
  ScrollToPosition({0, 0});
  OnUpdate(kHintList);
}

void CDrawView::OnEditSelectAll() {
  if (CInPlaceTextBox* editor = SingleEditor()) {
    editor->selectAll();
    return;
  }
  for (const auto& object : document_.Objects()) AddToSelection(object.get(), true);
}

// The object list runs from back to front, so the last index is the top. Only the first selected
// object moves, however many are selected.
void CDrawView::OnBringToFront() {
  OnMoveTool();
  if (Editor().SelectionList.empty()) return;
  CDrawObj* object = Editor().SelectionList.front();
  TakeUndoSnapshot();
  document_.MoveObjectTo(object, document_.Objects().size() - 1);
  InvalidateObject(object);
  document_.SetModifiedFlag();
  Editor().UndoAvailable = 1;
}

void CDrawView::OnSendToBack() {
  OnMoveTool();
  if (Editor().SelectionList.empty()) return;
  CDrawObj* object = Editor().SelectionList.front();
  TakeUndoSnapshot();
  document_.MoveObjectTo(object, 0);
  InvalidateObject(object);
  document_.SetModifiedFlag();
  Editor().UndoAvailable = 1;
}

void CDrawView::OnBringForward() {
  OnMoveTool();
  if (Editor().SelectionList.empty()) return;
  CDrawObj* object = Editor().SelectionList.front();
  const std::size_t index = document_.IndexOf(object);
  // An object already on top skips the snapshot, so the earlier undo step is not overwritten by a
  // move that changes nothing.
  if (index + 1 < document_.Objects().size()) {
    TakeUndoSnapshot();
    document_.MoveObjectTo(object, index + 1);
    InvalidateObject(object);
    Editor().UndoAvailable = 1;
  }
  document_.SetModifiedFlag();
}

void CDrawView::OnSendBackward() {
  OnMoveTool();
  if (Editor().SelectionList.empty()) return;
  CDrawObj* object = Editor().SelectionList.front();
  const std::size_t index = document_.IndexOf(object);
  // The same rule at the other end: index 0 is already the back, and an index outside the list is
  // not moved.
  if (index > 0 && index < document_.Objects().size()) {
    TakeUndoSnapshot();
    document_.MoveObjectTo(object, index - 1);
    InvalidateObject(object);
    Editor().UndoAvailable = 1;
  }
  document_.SetModifiedFlag();
}

// Moves one place at a time, forward for positive steps and backward for negative, and stops at
// the end of the list. With 5 objects, one at index 3 asked to go 4 steps moves once, to index 4.
// It takes no undo snapshot.
void CDrawView::MoveInStack(CDrawObj* object, int steps) {
  const std::size_t count = document_.Objects().size();
  for (int i = 0; i < std::abs(steps); ++i) {
    // Looked up again on each pass, as the move before has changed it.
    const std::size_t index = document_.IndexOf(object);
    if (index >= count) return;
    if (steps > 0 && index + 1 >= count) break;
    if (steps < 0 && index == 0) break;
    document_.MoveObjectTo(object, steps > 0 ? index + 1 : index - 1);
    InvalidateObject(object);
  }
  document_.SetModifiedFlag();
}

void CDrawView::MoveForwardBy(int steps) {
  if (!Editor().SelectionList.empty()) MoveInStack(Editor().SelectionList.front(), steps);
}

void CDrawView::MoveBackwardBy(int steps) {
  if (!Editor().SelectionList.empty()) MoveInStack(Editor().SelectionList.front(), -steps);
}

// Works in passes over the selection: put the rectangles in order, find the outermost edge, move
// each object to it, then turn lines and pictures back to their stored direction.
void CDrawView::OnAlignEdges(int id) {
  OnMoveTool();
  TakeUndoSnapshot();
  EditorState& e = Editor();
  const DocRect& page = e.PageBounds;
  // Every rectangle with left < right and top (the high edge) > bottom; a line keeps its
  // direction in its flip flags.
  for (CDrawObj* object : e.SelectionList) {
    DocRect& r = object->position;
    const bool reversedX = r.left > r.right, reversedY = r.top < r.bottom;
    // A line reversed on both axes is the same line taken from its other end and needs no flag.
    // With left 50, right 10, top 80 and bottom 20 only x is reversed: horizontalSwap is set, the
    // rectangle becomes 10 to 50 here, and the last pass swaps it back.
    if (IsLine(*object) && reversedX != reversedY) {
      if (reversedY) object->verticalSwap = 1;
      if (reversedX) object->horizontalSwap = 1;
    }
    if (reversedX) std::swap(r.left, r.right);
    if (reversedY) std::swap(r.top, r.bottom);
  }
  std::int64_t target = 0;
  bool first = true;
  for (const CDrawObj* object : e.SelectionList) {
    const DocRect& r = object->position;
    const std::int64_t edge = id == commands::kAlignLeft    ? r.left
                              : id == commands::kAlignRight ? r.right
                              : id == commands::kAlignTop   ? r.top
                                                            : r.bottom;
    // Left and bottom look for the smallest edge, right and top for the largest. Lefts of 120 and
    // 300 give a target of 120.
    const bool better = id == commands::kAlignLeft || id == commands::kAlignBottom ? edge < target : edge > target;
    if (first || better) target = edge;
    first = false;
  }
  for (CDrawObj* object : e.SelectionList) {
    const DocRect& r = object->position;
    std::int64_t dx = 0, dy = 0;
    switch (id) {
      case commands::kAlignLeft:
        dx = target - r.left;
        // The far edge may not leave the page, even if the near edge then misses the target. With
        // a target of 700 and a page right of 750, an object from 900 to 1000 would end at 800, so
        // dx becomes -250 and it lands at 650 to 750. The other cases mirror this.
        if (r.right + dx > page.right) dx = std::int64_t{page.right} - r.right;
        break;
      case commands::kAlignRight:
        dx = target - r.right;
        if (r.left + dx < page.left) dx = std::int64_t{page.left} - r.left;
        break;
      case commands::kAlignTop:
        dy = target - r.top;
        if (r.bottom + dy < page.bottom) dy = std::int64_t{page.bottom} - r.bottom;
        break;
      default:
        dy = target - r.bottom;
        if (r.top + dy > page.top) dy = std::int64_t{page.top} - r.top;
        break;
    }
    if (dx != 0 || dy != 0) MoveSelected(*object, dx, dy);
  }
  for (CDrawObj* object : e.SelectionList) {
    DocRect& r = object->position;
    // A picture leaves with top below bottom whichever way it came in, as the first pass put top
    // above bottom.
    if (object->pictureFlag != 0 || (IsLine(*object) && object->verticalSwap)) std::swap(r.top, r.bottom);
    if (IsLine(*object) && object->horizontalSwap) std::swap(r.left, r.right);
  }
  e.DragState = 3;
  document_.SetModifiedFlag();
  e.UndoAvailable = 1;
  OnUpdate(kHintAll);
}

// OnCommand passes 1 for left, 2 for centre and 3 for right.
void CDrawView::OnTextAlign(int alignment) {
  EditorState& e = Editor();
  // An open editor's text goes back to its object (with the snapshot) and the editor opens again
  // in the new alignment.
  CDrawObj* editing =
      !e.SelectionList.empty() && TextEditorOf(e.SelectionList.back()) ? e.SelectionList.back() : nullptr;
  OnMoveTool();
  // This closes the editors, so the test for an open one has to come before it.
  TakeUndoSnapshot();
  for (CDrawObj* object : e.SelectionList) object->alignment = alignment;
  e.DragState = 3;
  document_.SetModifiedFlag();
  e.UndoAvailable = 1;
  OnUpdate(kHintList);
  if (editing) OpenTextEditor(editing->position);
  InvalidateFontBar();
}

// Each object is toggled from its own state, so a mixed selection swaps its styles and does not
// become uniform.
void CDrawView::OnFontStyle(int id) {
  OnMoveTool();
  TakeUndoSnapshot();
  EditorState& e = Editor();
  for (CDrawObj* object : e.SelectionList) {
    // Only text boxes and fields have text to style.
    if (object->textBoxFlag == 0 && object->fieldKind == 0) continue;
    FontRecord& font = object->font;
    // Bold goes on at 700. Switching it off stores 0, not the earlier weight: 400 becomes 700,
    // then 0.
    if (id == commands::kBold) font.weight = font.weight < 700 ? 700 : 0;
    if (id == commands::kItalic) font.italic = font.italic ? 0 : 1;
    if (id == commands::kUnderline) font.underline = font.underline ? 0 : 1;
    RefreshTextEditor(object);
  }
  e.DragState = 3;
  document_.SetModifiedFlag();
  e.UndoAvailable = 1;
  OnUpdate(kHintList);
  InvalidateFontBar();
}

}  // namespace leafwright
