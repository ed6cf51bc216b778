// The editing view's input: tool commands, mouse routing to the current tool, autoscroll while a
// selection is dragged, the keyboard and the two context menus.
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimerEvent>
#include <algorithm>

#include "leafwright/command_ids.h"
#include "leafwright/draw_tool.h"
#include "leafwright/draw_view.h"
#include "leafwright/in_place_text_box.h"
#include "leafwright/localized_strings.h"
#include "leafwright/object_handles.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr int kAutoScrollPeriodMs = 10;
constexpr int kAutoScrollStep = 50;
// The button must have been down longer than this before edge scrolling starts, so a quick drag
// that touches the edge does not move the page.
constexpr DWORD kAutoScrollDelayMs = 500;

// The values OnToolCommand copies into the editor state for one tool. The text and rectangle tools
// share shape 3, and with it the same DrawTool; textTool tells them apart.
struct ToolCommand {
  int id, button, shape, textTool;
};
constexpr ToolCommand kToolCommands[] = {
    {commands::kMoveTool, 0, 0, 0},      {commands::kTextTool, 1, 3, 1},    {commands::kLineTool, 2, 1, 0},
    {commands::kRectangleTool, 3, 3, 0}, {commands::kEllipseTool, 4, 4, 0}, {commands::kFreehandTool, 5, 2, 0},
};

// Gives the edge as x + width, one past the last pixel, where QRect::right() gives the last pixel
// itself: x 10 and width 20 make 30, not 29.
int Right(const QRect& r) { return r.x() + r.width(); }
int Bottom(const QRect& r) { return r.y() + r.height(); }

QString EditorText(int id) {
  const std::string text = CLrcText().GetString(static_cast<UINT>(id));
  return QString::fromStdU16String(platform::AnsiToWide(text));
}

// The command ids of a context menu's items; 0 a separator, a negative number a submenu of the
// items that follow up to its end marker (-1).
constexpr int kSubmenuEnd = -1;
constexpr int kSubmenu = -2;
constexpr int kSeparator = 0;

using namespace commands;
// The order is tied to kMenuTexts, which names submenus by position. Separators count and a
// submenu counts as one entry, so the first submenu is at 9 and the second, after its own items
// are left out, at 16. Inserting an item before them shifts those numbers.
constexpr int kObjectMenuItems[] = {kCut,         kCopy,       kPaste,     kDelete,       kSeparator,    kConfigObject,
                                    kSeparator,   kFont,       kSeparator, kSubmenu,      kTextLeft,     kTextCentre,
                                    kTextRight,   kSubmenuEnd, kSeparator, kBringForward, kSendBackward, kBringToFront,
                                    kSendToBack,  kSeparator,  kSubmenu,   kAlignLeft,    kAlignRight,   kAlignTop,
                                    kAlignBottom, kSubmenuEnd};
// The submenus come out at positions 7, 8, 9 and 13, which the page menu's rows in kMenuTexts have
// to match.
constexpr int kPageMenuItems[] = {
    kUndo,    kPaste,    kSelectAll,    kSeparator, kZoomIn,        kZoomOut,     kSeparator,  kSubmenu,
    32780,    32781,     32782,         32783,      32784,          32785,        kSubmenuEnd, kSubmenu,
    32786,    32787,     32788,         32789,      32790,          32791,        kSubmenuEnd, kSubmenu,
    32792,    32793,     32794,         32795,      kSubmenuEnd,    kSeparator,   kPicture,    kTextTool,
    kSubmenu, kMoveTool, kFreehandTool, kLineTool,  kRectangleTool, kEllipseTool, kSubmenuEnd};

// Gives one menu entry its text. A submenu carries no command id, so it is found by position;
// other entries are found by id, however deep they are nested.
struct MenuText {
  int menu;
  int position;  // -1: by command id
  int id;
  int text;
};
constexpr MenuText kMenuTexts[] = {
    {147, -1, 57635, 62669}, {147, -1, 57634, 62670}, {147, -1, 57637, 62671}, {147, -1, 57632, 62672},
    {147, -1, 32807, 62718}, {147, -1, 32803, 62713}, {147, 9, 0, 62714},      {147, -1, 32804, 62715},
    {147, -1, 32805, 62716}, {147, -1, 32806, 62717}, {147, -1, 32808, 62720}, {147, -1, 32809, 62721},
    {147, -1, 32810, 62722}, {147, -1, 32811, 62723}, {147, 16, 0, 62724},     {147, -1, 32812, 62725},
    {147, -1, 32813, 62726}, {147, -1, 32814, 62727}, {147, -1, 32815, 62728}, {148, -1, 57643, 62668},
    {148, -1, 57637, 62671}, {148, -1, 57642, 62673}, {148, -1, 32778, 62682}, {148, -1, 32779, 62683},
    {148, 7, 0, 62685},      {148, -1, 32780, 62686}, {148, -1, 32781, 62687}, {148, -1, 32782, 62688},
    {148, -1, 32783, 62689}, {148, -1, 32784, 62690}, {148, -1, 32785, 62691}, {148, 8, 0, 62692},
    {148, -1, 32786, 62693}, {148, -1, 32787, 62694}, {148, -1, 32788, 62695}, {148, -1, 32789, 62696},
    {148, -1, 32790, 62697}, {148, -1, 32791, 62698}, {148, 9, 0, 62699},      {148, -1, 32792, 62700},
    {148, -1, 32793, 62701}, {148, -1, 32794, 62702}, {148, -1, 32795, 62703}, {148, -1, 32796, 62704},
    {148, -1, 32797, 62705}, {148, 13, 0, 62706},     {148, -1, 32798, 62707}, {148, -1, 32799, 62708},
    {148, -1, 32800, 62709}, {148, -1, 32801, 62710}, {148, -1, 32802, 62711},
};

// Searches depth first and returns null when the id is not in the menu. An action that opens a
// submenu is searched through, not matched.
QAction* FindCommand(QMenu& menu, int id) {
  for (QAction* action : menu.actions()) {
    if (action->menu()) {
      if (QAction* found = FindCommand(*action->menu(), id)) return found;
    } else if (!action->isSeparator() && action->data().toInt() == id) {
      return action;
    }
  }
  return nullptr;
}

}  // namespace

// Choosing a drawing tool takes the undo snapshot at once, before there is a new object. The move
// tool branches off earlier and takes none, and an id outside the table is ignored.
void CDrawView::OnToolCommand(int id) {
  EditorState& e = Editor();
  const auto* found = std::find_if(std::begin(kToolCommands), std::end(kToolCommands),
                                   [id](const ToolCommand& command) { return command.id == id; });
  if (found == std::end(kToolCommands)) return;
  if (found->id == commands::kMoveTool) {
    OnMoveTool();
    return;
  }
  TakeUndoSnapshot();
  e.UndoAvailable = 1;
  e.CurrentToolButton = found->button;
  e.CurrentToolShape = found->shape;
  e.TextToolChosen = found->textTool;
  viewport()->setCursor(Qt::CrossCursor);
}

// TextToolChosen is cleared even when the shape is already 0; button and cursor are then left as
// they are.
void CDrawView::OnMoveTool() {
  EditorState& e = Editor();
  e.TextToolChosen = 0;
  if (e.CurrentToolShape == 0) return;
  e.CurrentToolShape = 0;
  e.CurrentToolButton = 0;
  viewport()->setCursor(Qt::ArrowCursor);
}

// With button 1 and shape 0 the move tool is the one checked, because the text tool asks for a
// shape as well.
bool CDrawView::ToolChecked(int id) const {
  const EditorState& e = Editor();
  switch (id) {
    case commands::kMoveTool:
      return e.CurrentToolButton == 0 || e.CurrentToolShape == 0;
    case commands::kTextTool:
      return e.CurrentToolButton == 1 && e.CurrentToolShape != 0;
    case commands::kLineTool:
      return e.CurrentToolButton == 2;
    case commands::kRectangleTool:
      return e.CurrentToolButton == 3;
    case commands::kEllipseTool:
      return e.CurrentToolButton == 4;
    case commands::kFreehandTool:
      return e.CurrentToolButton == 5;
    default:
      return false;
  }
}

// Pulls the point into the clip rectangle while one is set: with a clip from 10 to 30, x 50
// becomes 30. The std::max keeps the upper bound from falling below the lower one, which
// std::clamp does not allow.
QPoint CDrawView::ToolPoint(QPoint client) const {
  if (!cursorClip_) return client;
  const QRect& clip = *cursorClip_;
  return {std::clamp(client.x(), clip.x(), std::max(clip.x(), Right(clip))),
          std::clamp(client.y(), clip.y(), std::max(clip.y(), Bottom(clip)))};
}

void CDrawView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !active_) return;
  EditorState& e = Editor();
  // The flag holds for one press: it is cleared here, and neither the tool nor the drag state
  // learns of that press.
  if (e.SwallowNextPress) {
    e.SwallowNextPress = 0;
    return;
  }
  // Set before the tool is called, so OnButtonDown finds the press recorded. CaptureActive also
  // makes keyPressEvent drop keys during the drag.
  e.ButtonDown = 1;
  e.CaptureActive = 1;
  e.ButtonReleased = 0;
  const QPoint point = event->position().toPoint();
  cursorPoint_ = point;
  const QRect page = PageClientRect();
  if (!(point.x() > Right(page) && point.y() > Bottom(page))) {
    if (DrawTool* tool = FindTool(e.CurrentToolShape)) tool->OnButtonDown(*this, event->modifiers(), point);
  }
  // CheckAutoScroll measures its delay from this moment.
  pressTime_ = GetTickCount(*e.clock);
  InvalidateFontBar();
}

void CDrawView::InvalidateFontBar() {
  if (fontBar_) fontBar_->update();
}

void CDrawView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !active_) return;
  EditorState& e = Editor();
  if (e.ButtonDown) autoScrollTimer_.stop();
  e.ButtonDown = 0;
  e.DragBeyondClient = 0;
  e.CaptureActive = 0;
  e.ButtonReleased = 1;
  const QPoint point = ToolPoint(event->position().toPoint());
  if (DrawTool* tool = FindTool(e.CurrentToolShape)) tool->OnButtonUp(*this, event->modifiers(), point);
  // Read after OnButtonUp, so the update follows the state the tool leaves behind.
  if (e.DragState == 2 || e.DragState == 3) OnUpdate(kHintList);
}

void CDrawView::mouseMoveEvent(QMouseEvent* event) {
  if (!active_) return;
  EditorState& e = Editor();
  const QPoint point = ToolPoint(event->position().toPoint());
  cursorPoint_ = point;
  if (DrawTool* tool = FindTool(e.CurrentToolShape)) tool->OnMouseMove(*this, event->modifiers(), point);
  // Updated after the tool has run, so during OnMouseMove it still holds the previous position.
  e.LastMousePos = ClientToLogical(point);
  if (e.ButtonDown && e.DragState == 2) CheckAutoScroll(point);
}

void CDrawView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !active_) return;
  EditorState& e = Editor();
  e.ButtonReleased = 0;
  // A double click reaches the tool while button 0 is current; with a drawing tool chosen it is
  // dropped.
  if (e.CurrentToolButton != 0) return;
  if (DrawTool* tool = FindTool(e.CurrentToolShape))
    tool->OnDoubleClick(*this, event->modifiers(), event->position().toPoint());
}

// Starts or stops edge scrolling for the selection. Direction 0 stops the timer. Once the delay
// has passed, a pointer move in an edge zone stores the new direction and point and restarts the
// 10 ms period.
void CDrawView::CheckAutoScroll(QPoint client) {
  const int direction = EdgeZone(SelectionClientBounds(1), viewport()->rect());
  if (direction == 0) {
    autoScrollTimer_.stop();
    return;
  }
  if (GetTickCount(*Editor().clock) - pressTime_ <= kAutoScrollDelayMs) return;
  autoScrollDirection_ = direction;
  autoScrollPoint_ = client;
  autoScrollTimer_.start(kAutoScrollPeriodMs, this);
}

void CDrawView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != autoScrollTimer_.timerId()) {
    QAbstractScrollArea::timerEvent(event);
    return;
  }
  AutoScrollStep();
  // After a scroll a resting pointer lies over a different logical point, so the position is
  // worked out again.
  Editor().LastMousePos = ClientToLogical(cursorPoint_);
}

// Scrolls by up to 50 pixels and moves the selected objects along. The direction codes are 1 left,
// 2 up, 3 right and 4 down, with the corners 5 left-up, 6 left-down, 7 right-up and 8 right-down;
// that is why each test below names three codes.
void CDrawView::AutoScrollStep() {
  // Scrolling goes on while the pointer rests where CheckAutoScroll last saw it.
  if (cursorPoint_ != autoScrollPoint_) return;
  EditorState& e = Editor();
  const QRect page = PageClientRect();
  const QSize client = viewport()->size();
  // A page smaller than the view gives a range of 0 rather than a negative one, which the clamping
  // below could not take.
  const QPoint range(std::max(0, page.width() - client.width()), std::max(0, page.height() - client.height()));
  const QPoint from = ScrollPosition();
  QPoint to = from;
  const int d = autoScrollDirection_;
  if ((d == 1 || d == 5 || d == 6) && to.x() > 0) to.rx() -= kAutoScrollStep;
  if ((d == 2 || d == 5 || d == 7) && to.y() > 0) to.ry() -= kAutoScrollStep;
  if ((d == 3 || d == 7 || d == 8) && to.x() < range.x()) to.rx() += kAutoScrollStep;
  if ((d == 4 || d == 6 || d == 8) && to.y() < range.y()) to.ry() += kAutoScrollStep;
  // Cuts the last step at the end of the page: from 30 a step left gives -20, which becomes 0. The
  // objects are then moved by the 30 really scrolled, not by 50.
  to = {std::clamp(to.x(), 0, range.x()), std::clamp(to.y(), 0, range.y())};
  if (to == from) return;
  const int dx = to.x() - from.x(), dy = to.y() - from.y();
  for (CDrawObj* object : e.SelectionList) {
    // Pixels scrolled are taken as logical units; logical y grows upward.
    MoveSelected(*object, dx, -dy);
    if (IsFreehand(*object)) OnUpdate(kHintAll);
  }
  ScrollToPosition(to);
  e.LastMousePos = ClientToLogical(cursorPoint_);
  // PageClientRect is asked again because scrolling has shifted the page; the rectangle taken at
  // the top is out of date.
  ClipCursor(DragClipRect(PageClientRect(), cursorPoint_));
  OnUpdate(kHintList);
}

// Returns the area the cursor may cover while the selection stays within the limits, given that
// the two move together. With the cursor at x 100, a selection from 80 to 130 and limits of 20 and
// 620, the area runs from 100 - 60 = 40 to 100 + 490 = 590; at 40 the selection's left edge has
// just reached 20.
QRect CDrawView::DragClipRect(const QRect& pageClient, QPoint cursor) {
  EditorState& e = Editor();
  const QRect u = e.SelectionList.empty() ? QRect(0, 0, 0, 0) : SelectionClientBounds();
  const QRect client = viewport()->rect();
  // Once the selection reaches past the view, the flag stays up until mouseReleaseEvent clears it,
  // and the page sets the limits. Until then the visible area bounds a drag in state 2.
  if (u.x() < client.x() || u.y() < client.y() || Right(u) > Right(client) || Bottom(u) > Bottom(client))
    e.DragBeyondClient = 1;
  int left = pageClient.x(), top = pageClient.y(), right = Right(pageClient), bottom = Bottom(pageClient);
  if (e.DragState == 2 && !e.DragBeyondClient) {
    right = std::min(Right(client), right);
    bottom = std::min(Bottom(client), bottom);
    left = client.x();
    top = client.y();
  }
  const int clipLeft = cursor.x() - (u.x() - left), clipTop = cursor.y() - (u.y() - top);
  const int clipRight = cursor.x() + (right - Right(u)), clipBottom = cursor.y() + (bottom - Bottom(u));
  // A selection larger than the limits would give a negative size, which is raised to 0.
  return QRect(clipLeft, clipTop, std::max(0, clipRight - clipLeft), std::max(0, clipBottom - clipTop));
}

// With nothing selected the arrows scroll by a page and Home and End go to the corners; with a
// selection the arrows move it. Keys are dropped during a drag and while a selected object is
// being edited.
void CDrawView::keyPressEvent(QKeyEvent* event) {
  EditorState& e = Editor();
  if (e.CaptureActive) return;
  for (const CDrawObj* object : e.SelectionList)
    if (object->editing) return;
  const int key = event->key();
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  if (e.SelectionList.empty()) {
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    switch (key) {
      case Qt::Key_End:
        ScrollToPosition({h->maximum(), v->maximum()});
        return;
      case Qt::Key_Home:
        ScrollToPosition({0, 0});
        return;
      case Qt::Key_Left:
        h->setValue(h->value() - h->pageStep());
        return;
      case Qt::Key_Right:
        h->setValue(h->value() + h->pageStep());
        return;
      case Qt::Key_Up:
        v->setValue(v->value() - v->pageStep());
        return;
      case Qt::Key_Down:
        v->setValue(v->value() + v->pageStep());
        return;
      case Qt::Key_Tab:
        OnUpdate(kHintAll);
        return;
      default:
        break;
    }
  } else if (arrow) {
    // One event can stand for several merged repeats, so its count is passed on, with 1 as the
    // minimum.
    KeyboardMove(key, std::max(1, event->count()));
    return;
  } else if (key == Qt::Key_Tab) {
    SelectNextByTab();
    return;
  }
  if (key == Qt::Key_Delete) {
    OnEditDelete();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void CDrawView::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat sends release events too. Ignoring them keeps the flag up while an arrow is held,
  // so the whole run of moves shares one undo snapshot.
  if (!event->isAutoRepeat()) Editor().ArrowSnapshotTaken = 0;
  QAbstractScrollArea::keyReleaseEvent(event);
}

// Moves the selection by 3 logical units per repeat, so a count of 2 gives 6. For each object the
// candidate rectangle is stretched on its leading side, and that side alone is tested against the
// page. An object that would cross the edge stays put while others may still move. The step has 64
// bits, so the sums cannot overflow before Clamp32.
void CDrawView::KeyboardMove(int key, int repeat) {
  EditorState& e = Editor();
  if (!e.ArrowSnapshotTaken) {
    TakeUndoSnapshot();
    e.ArrowSnapshotTaken = 1;
  }
  const std::int64_t step = 3 * std::int64_t{repeat};
  const QRect page = PageClientRect();
  for (CDrawObj* object : e.SelectionList) {
    const DocRect n = Normalized(object->position);  // top is the low edge, bottom the high one
    // The candidate's top takes the high edge, as logical y grows upward and Up adds to it.
    DocRect candidate{n.left, n.bottom, n.right, n.top};
    std::int64_t dx = 0, dy = 0;
    bool inside = false;
    switch (key) {
      case Qt::Key_Left:
        candidate.left = Clamp32(candidate.left - step);
        dx = -step;
        inside = LogicalRectToClient(candidate).x() >= page.x();
        break;
      case Qt::Key_Right:
        candidate.right = Clamp32(candidate.right + step);
        dx = step;
        inside = Right(LogicalRectToClient(candidate)) <= Right(page);
        break;
      case Qt::Key_Up:
        candidate.top = Clamp32(candidate.top + step);
        dy = step;
        inside = LogicalRectToClient(candidate).y() >= page.y();
        break;
      // Down is what remains, since keyPressEvent passes on the four arrow keys alone.
      default:
        candidate.bottom = Clamp32(candidate.bottom - step);
        dy = -step;
        inside = Bottom(LogicalRectToClient(candidate)) <= Bottom(page);
        break;
    }
    if (inside) MoveSelected(*object, dx, dy);
  }
  document_.SetModifiedFlag();
  e.UndoAvailable = 1;
  OnUpdate(kHintList);
}

// A freehand object has points besides its rectangle; both shift by the same amount, or the
// drawing would part from its frame.
void CDrawView::MoveSelected(CDrawObj& object, std::int64_t dx, std::int64_t dy) {
  if (IsFreehand(object)) object.OffsetPoints(Clamp32(dx), Clamp32(dy));
  const DocRect& r = object.position;
  object.MoveTo({Clamp32(r.left + dx), Clamp32(r.top + dy), Clamp32(r.right + dx), Clamp32(r.bottom + dy)});
}

// Steps from a single selected object to the next in document order and wraps round: with three
// objects, index 2 leads to (2 + 1) % 3 = 0. With several selected the selection stays. The index
// test skips an object the document does not hold.
void CDrawView::SelectNextByTab() {
  auto& selection = Editor().SelectionList;
  if (selection.size() == 1) {
    const auto& objects = document_.Objects();
    const std::size_t index = document_.IndexOf(selection.front());
    if (index < objects.size()) selection = {objects[(index + 1) % objects.size()].get()};
  }
  OnUpdate(kHintAll);
}

void CDrawView::contextMenuEvent(QContextMenuEvent* event) {
  if (window()) window()->activateWindow();
  ShowContextMenu(event->pos());
}

// Settles what is under way first: a drag is cancelled, and text being edited is either given its
// editor's own menu, for a click inside the box, or committed. Then the object under the pointer
// decides between the object menu and the page menu.
void CDrawView::ShowContextMenu(QPoint client) {
  EditorState& e = Editor();
  // Cleared at the start, so the early returns below leave no pointer to an earlier menu.
  contextMenu_ = nullptr;
  if (e.CaptureActive) {
    // A right click cancels the drag under way.
    e.ButtonReleased = 1;
    e.CaptureActive = 0;
    e.ButtonDown = 0;
    autoScrollTimer_.stop();
    OnUpdate(kHintAll);
    ReleaseCursorClip();
  }
  const DocPoint logical = ClientToLogical(client);
  for (const auto& held : document_.Objects()) {
    CDrawObj* object = held.get();
    if (object->textBoxFlag == 0 || !object->editing || !object->selectionEdit) continue;
    const DocRect n = Normalized(object->position);
    const bool inside = logical.x >= n.left && logical.x <= n.right && logical.y >= n.top && logical.y <= n.bottom;
    CInPlaceTextBox* editor = TextEditorOf(object);
    if (inside && editor) {
      editor->ShowEditMenu(editor->mapFrom(viewport(), client));
      return;
    }
    CommitTextEditor(object);
  }
  const QRect page = PageClientRect();
  if (client.x() > Right(page) || client.y() > Bottom(page)) return;
  int menuId = commands::kPageMenu;
  if (CDrawObj* object = document_.ObjectAt(logical)) {
    // An object already selected leaves the selection alone, so that a right click on one of
    // several does not reduce it.
    if (!IsSelected(object)) AddToSelection(object, false);
    menuId = commands::kObjectMenu;
  } else {
    AddToSelection(nullptr, false);
  }
  // repaint() draws at once, so the new selection is visible before the menu opens.
  viewport()->repaint();

  auto* menu = new QMenu(this);
  // popup() returns while the menu is still open, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QString::number(menuId));
  // A stack of the menus being filled: kSubmenu pushes, kSubmenuEnd pops, and new entries go to
  // the last one. The markers must pair up, or entries would land in the wrong menu or find the
  // stack empty.
  std::vector<QMenu*> open{menu};
  const std::span<const int> items =
      menuId == commands::kObjectMenu ? std::span<const int>(kObjectMenuItems) : std::span<const int>(kPageMenuItems);
  for (const int id : items) {
    QMenu* into = open.back();
    if (id == kSeparator) {
      into->addSeparator();
    } else if (id == kSubmenu) {
      open.push_back(into->addMenu(QString()));
    } else if (id == kSubmenuEnd) {
      open.pop_back();
    } else {
      QAction* action = into->addAction(QString());
      action->setData(id);
      const CommandState state = StateOf(id);
      action->setEnabled(state.enabled);
      if (state.checked) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      // id is captured by value because the loop has long ended when the action is triggered.
      connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
  }
  // Comes after the loop because rows that go by position need the finished menu.
  LocalizeContextMenu(*menu, menuId);
  contextMenu_ = menu;
  menu->popup(viewport()->mapToGlobal(client));
}

// Sets the texts from the rows that belong to menuId. Positions index the top level, ids are
// searched in submenus as well, and a row whose entry is not found is skipped.
void CDrawView::LocalizeContextMenu(QMenu& menu, int menuId) {
  for (const MenuText& entry : kMenuTexts) {
    if (entry.menu != menuId) continue;
    QAction* action = nullptr;
    if (entry.position >= 0) {
      const auto actions = menu.actions();
      if (entry.position < actions.size()) action = actions[entry.position];
    } else {
      action = FindCommand(menu, entry.id);
    }
    if (action) action->setText(EditorText(entry.text));
  }
}

}  // namespace leafwright
