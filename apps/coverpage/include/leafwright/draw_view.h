#pragma once

// The editing view: the page of a template document at the current zoom, scrolled in a window,
// with its selection, the drawing tools' mouse input, the keyboard, the context menus and the
// editing commands. Logical units have their origin at the page centre and y growing upward; one
// transform maps them to the client area, with the page's top-left corner at the scroll origin.
// The editor's process-wide state (leafwright/editor_state.h) is shared with the tools.
#include <QAbstractScrollArea>
#include <QMenu>
#include <QBasicTimer>
#include <QPointer>
#include <QTransform>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "leafwright/document_view.h"
#include "leafwright/draw_doc.h"
#include "leafwright/editor_state.h"
#include "leafwright/view_rules.h"

namespace leafwright {

class CInPlaceTextBox;

// The clipboard's MIME type of the editor's object list (a named format under that name).
inline constexpr char kNativeClipboardMime[] = "application/x-qt-windows-mime;value=\"Tervane Leafwright\"";

// Update hints: the whole client area, one object, a list (or the selection), a list leaving the
// selection.
enum UpdateHint { kHintAll = 0, kHintObject = 1, kHintList = 2, kHintDropList = 3 };

class CDrawView : public QAbstractScrollArea, public DocumentView {
 public:
  explicit CDrawView(CDrawDoc& document, QWidget* parent = nullptr);
  ~CDrawView() override;

  CDrawDoc& GetDocument() { return document_; }

  // Takes the screen's dpi the first time, then sets the scroll sizes and repaints.
  void OnInitialUpdate();
  // The active view draws handles and takes mouse input.
  void OnActivateView(bool activate);
  bool IsActive() const { return active_; }
  // The frame's font bar, repainted after a press and after a style change, which may change what
  // it shows.
  void SetFontBar(QWidget* bar) { fontBar_ = bar; }

  // The mapping and its converters (client pixels to logical units and back).
  QTransform LogicalToClientTransform() const;
  DocPoint ClientToLogical(QPoint point) const;
  DocRect ClientRectToLogical(QPoint first, QPoint second) const;
  QPoint LogicalToClient(DocPoint point) const;
  QRect LogicalRectToClient(const DocRect& rect) const;
  // The scrolled extent in pixels: the page plus 5 units of shadow.
  QSize ScrollSize() const { return scrollSize_; }
  QPoint ScrollPosition() const;
  void ScrollToPosition(QPoint position);

  void OnZoomIn();
  void OnZoomOut();
  void OnGrid();
  bool GridShown() const { return gridShown_; }
  // While set, the page is drawn as the upload image: no background, shadow or grid.
  void SetUploadRendering(bool rendering) { uploadRendering_ = rendering; }
  bool UploadRendering() const { return uploadRendering_; }

  // Draws the page onto a painter whose transform is the view's mapping (the client area when not
  // printing).
  void PaintPage(QPainter& painter, bool printing);
  void OnUpdate(int hint, CDrawObj* object = nullptr, const std::vector<CDrawObj*>* list = nullptr);
  void InvalidateObject(const CDrawObj* object);

  // The selection.
  void AddToSelection(CDrawObj* object, bool add);
  void DeselectAndRepaint(CDrawObj* object, bool flag);
  void DropFromSelection(CDrawObj* object);
  void ForgetSelected(const CDrawObj* object);
  void SelectInRect(QPoint first, QPoint second, bool add);
  bool IsSelected(const CDrawObj* object) const;
  const std::vector<CDrawObj*>& Selection() const { return Editor().SelectionList; }

  // The document's page size changed.
  void SetPageExtent(int width, int height) override;

  // The status panes' texts.
  std::string PositionText() const;
  std::string SizeText() const;

  // Tool commands and the Move tool.
  void OnToolCommand(int id);
  void OnMoveTool();
  bool ToolChecked(int id) const;

  // What the tools use: the page in client pixels, the drag clip rectangle (client pixels) and
  // the clip itself, which the points handed to the tools keep to while it is set.
  QRect PageClientRect() const;
  QRect DragClipRect(const QRect& pageClient, QPoint cursor);
  QRect SelectionClientBounds(int grow = 0) const;
  void ClipCursor(const QRect& clientRect) { cursorClip_ = clientRect; }
  void ReleaseCursorClip() { cursorClip_.reset(); }
  std::optional<QRect> CursorClip() const { return cursorClip_; }
  bool AutoScrollArmed() const { return autoScrollTimer_.isActive(); }
  // One autoscroll tick, as the 10 ms timer gives it.
  void AutoScrollStep();

  // Any command of the view by id, and its state for menus and toolbars.
  void OnCommand(int id);
  CommandState StateOf(int id) const;
  EditContext CurrentEditContext() const;

  // Editing (one-step undo through a snapshot of the whole document).
  void TakeUndoSnapshot();
  void OnEditUndo();
  void OnEditDelete();
  void OnEditCut();
  void OnEditCopy();
  void OnEditPaste();
  void OnEditSelectAll();
  void OnBringToFront();
  void OnSendToBack();
  void OnBringForward();
  void OnSendBackward();
  void MoveForwardBy(int steps);
  void MoveBackwardBy(int steps);
  void OnAlignEdges(int id);
  void OnTextAlign(int alignment);
  void OnFontStyle(int id);

  // Fields and pictures.
  void OnInsertField(int id);
  void InsertFieldObject(const std::string& text, int kind, int left, int top, int width, int height, bool second);
  bool InsertPictureFile(const std::filesystem::path& path);
  void OnInsertPicture();
  bool PasteBitmap(const QImage& bitmap);

  // In-place text editing.
  void OpenTextEditor(const DocRect& rect);
  void RefreshTextEditor(CDrawObj* object);
  void CloseTextEditors() override;
  // Commits one object's editor into its text and closes it.
  void CommitTextEditor(CDrawObj* object);
  CInPlaceTextBox* TextEditorOf(const CDrawObj* object) const;

  // DocumentView: what goes with the document's contents or one of its objects.
  void OnDeleteContents() override;
  void OnObjectRemoved(const CDrawObj& object) override;

  // The context menu last shown (none once it closed).
  QMenu* ContextMenu() const { return contextMenu_; }
  // The texts of a context menu (147 object menu, 148 page menu) in the editor's language.
  static void LocalizeContextMenu(QMenu& menu, int menuId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  // Tab moves the selection, not the focus.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  void UpdateScrollSizes();
  void InvalidateFontBar();
  void PaintGrid(QPainter& painter);
  void PaintHandles(QPainter& painter);
  QPoint ToolPoint(QPoint client) const;
  void CheckAutoScroll(QPoint client);
  bool SingleEditing() const;
  CInPlaceTextBox* SingleEditor() const;
  void KeyboardMove(int key, int repeat);
  void SelectNextByTab();
  void ShowContextMenu(QPoint client);
  std::vector<CDrawObj*> SelectedInStackingOrder() const;
  void MoveInStack(CDrawObj* object, int steps);
  void MoveSelected(CDrawObj& object, std::int64_t dx, std::int64_t dy);
  // Where an object's editor lies: its rectangle in client pixels inset by half the pen + 1.
  QRect TextEditorRect(const CDrawObj& object, const DocRect& rect) const;
  // Closes an object's editor without keeping its text.
  void DiscardTextEditor(const CDrawObj* object);

  CDrawDoc& document_;
  bool active_ = false;
  bool gridShown_ = true;
  bool uploadRendering_ = false;
  QSize scrollSize_;
  DWORD pressTime_ = 0;
  QBasicTimer autoScrollTimer_;
  int autoScrollDirection_ = 0;
  QPoint autoScrollPoint_;
  QPoint cursorPoint_;
  std::optional<QRect> cursorClip_;
  std::map<const CDrawObj*, CInPlaceTextBox*> editors_;
  QPointer<QMenu> contextMenu_;
  QPointer<QWidget> fontBar_;
};

}  // namespace leafwright
