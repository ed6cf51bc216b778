/*
 * Runs the editor's main window and turns commands from menus, buttons and shortcuts into work on
 * the document, the view and the printer. Commands are numbers that meet in OnCommand, which
 * passes those it does not handle to the view; StateOf is the matching query that grays and checks
 * items as a menu opens. The constructor makes the view, the bars and the first document, while
 * later calls build the menus and show the window. Print preview takes the view's place as central
 * widget until ClosePreview puts view and bars back.
 */
#include "leafwright/main_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "leafwright/command_ids.h"
#include <algorithm>
#include "leafwright/draw_view.h"
#include "leafwright/editor_state.h"
#include "leafwright/font_bar.h"
#include "leafwright/icon_menu.h"
#include "leafwright/preview_view.h"
#include "leafwright/localized_strings.h"
#include "leafwright/menu_texts.h"
#include "leafwright/object_config.h"
#include "leafwright/page_printing.h"
#include "leafwright/page_setup.h"
#include "platformgdi_qt/print_queue_chooser.h"
#include "leafwright/resources.h"
#include "leafwright/upload_dlg.h"
#include "platform/message_box_window.h"
#include "platform/text.h"

namespace leafwright {

namespace {

constexpr UINT kFileNew = 57600;
constexpr UINT kFileOpen = 57601;
constexpr UINT kFileSave = 57603;
constexpr UINT kFileSaveAs = 57604;
constexpr UINT kAppExit = 57665;
constexpr UINT kAppAbout = 57664;
constexpr UINT kRecentFile = 57616;
constexpr UINT kPageSetup = 57606;
constexpr UINT kPrint = 57607;
constexpr UINT kPrintDirect = 57608;
constexpr UINT kPrintPreview = 32773;
constexpr UINT kQuickPreview = 32942;
constexpr UINT kMenuPictures = 149;
constexpr QSize kButtonPicture(16, 15);

// The commands of the recent file entries: kRecentFile for the first, one more for each next.
bool IsRecentFileCommand(UINT id) { return id >= kRecentFile && id < kRecentFile + RecentFileList::kSize; }

// The built-in accelerators.
const std::pair<UINT, QKeySequence> kAccelerators[] = {
    {kFileNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
    {kFileOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
    {kFileSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
    {57607, QKeySequence(Qt::CTRL | Qt::Key_P)},
    {57643, QKeySequence(Qt::CTRL | Qt::Key_Z)},
    {57635, QKeySequence(Qt::CTRL | Qt::Key_X)},
    {57634, QKeySequence(Qt::CTRL | Qt::Key_C)},
    {57637, QKeySequence(Qt::CTRL | Qt::Key_V)},
    {57642, QKeySequence(Qt::CTRL | Qt::Key_A)},
    {commands::kGrid, QKeySequence(Qt::CTRL | Qt::Key_G)},
    {32771, QKeySequence(Qt::CTRL | Qt::Key_U)},
    {commands::kBringForward, QKeySequence(Qt::CTRL | Qt::Key_F)},
    {commands::kSendBackward, QKeySequence(Qt::CTRL | Qt::Key_B)},
};

// The toolbars' buttons (0 a separator).
const std::vector<UINT> kStandardButtons = {
    kFileNew,        kFileOpen,         kFileSave,          0, 57635,    57634, 57637, 57643, 0, 57607, 32773, 0,
    commands::kGrid, commands::kZoomIn, commands::kZoomOut, 0, kAppAbout};
const std::vector<UINT> kFontButtons = {commands::kBold, commands::kItalic, commands::kUnderline};
const std::vector<UINT> kDrawingButtons = {commands::kMoveTool,
                                           commands::kTextTool,
                                           commands::kLineTool,
                                           commands::kRectangleTool,
                                           commands::kEllipseTool,
                                           commands::kFreehandTool,
                                           0,
                                           commands::kBringToFront,
                                           commands::kSendToBack,
                                           commands::kBringForward,
                                           commands::kSendBackward};
constexpr UINT kQuickButtons[] = {32937, 32938, 32939, 32940, 32941, 32942, 32943};
// Captions are consecutive texts in the order of kQuickButtons: 32937 takes 62586 and 32943 takes
// 62592.
constexpr int kQuickCaptions = 62586;
// What the quick access buttons run.
UINT QuickCommand(UINT id) {
  switch (id) {
    case 32937:
      return kFileOpen;
    case 32941:
      return commands::kPicture;
    case 32942:
      return 32773;
    case 32943:
      return 32771;
    // The buttons 32938 to 32940 do not come here, since CreateBars gives them field menus.
    default:
      return 0;
  }
}

QString LocalizedQ(int id) { return QString::fromStdU16String(LocalizedText(id)); }

}  // namespace

// A command's text can hold a status line and a tool tip parted by a newline: "Open a page\nOpen"
// gives "Open a page". Without a newline the whole text is the status line.
std::u16string CommandStatusText(UINT id) {
  const std::u16string text = LocalizedText(int(id));
  return text.substr(0, text.find(u'\n'));
}

// Takes the second line of the command's text, so "Open a page\nOpen" gives "Open". It is empty
// when there is no newline, stops at a further newline and is cut to 79 characters.
std::u16string CommandToolTip(UINT id) {
  const std::u16string text = LocalizedText(int(id));
  const std::size_t start = text.find(u'\n');
  if (start == std::u16string::npos) return {};
  std::u16string tip = text.substr(start + 1);
  tip = tip.substr(0, tip.find(u'\n'));
  if (tip.size() > 79) tip.resize(79);
  return tip;
}

// Each value not found in the profile keeps the member's own initial value, passed as the default.
// The casts through DWORD let negative positions survive: -8 is written as 0xFFFFFFF8 and comes
// back as -8.
WindowPlacement WindowPlacement::Load() {
  WindowPlacement p;
  p.top = int(ProfileInt(u"Window", u"Top", DWORD(p.top)));
  p.left = int(ProfileInt(u"Window", u"Left", DWORD(p.left)));
  p.bottom = int(ProfileInt(u"Window", u"Bottom", DWORD(p.bottom)));
  p.right = int(ProfileInt(u"Window", u"Right", DWORD(p.right)));
  p.state = int(ProfileInt(u"Window", u"State", DWORD(p.state)));
  return p;
}

void WindowPlacement::Save() const {
  WriteProfileInt(u"Window", u"Top", DWORD(top));
  WriteProfileInt(u"Window", u"Left", DWORD(left));
  WriteProfileInt(u"Window", u"Bottom", DWORD(bottom));
  WriteProfileInt(u"Window", u"Right", DWORD(right));
  WriteProfileInt(u"Window", u"State", DWORD(state));
}

// The string file can replace a built-in shortcut. The built-in one stays when the command has no
// menu text or its text has no usable key. Modifiers come along with the localized key, never from
// the built-in sequence.
QKeySequence LocalizedAccelerator(UINT command, const QKeySequence& builtIn) {
  const int textId = MenuTextId(command);
  if (textId == 0) return builtIn;
  WORD flags = 0;
  const UINT key = LrcGetShortcutKey(DWORD(textId), &flags);
  if (key == 0) return builtIn;
  int combined = 0;
  // 0x70 to 0x87 are the virtual keys F1 to F24, which Qt numbers in the same order: 0x74 becomes
  // Qt::Key_F1 + 4, that is F5.
  if (key >= 0x70 && key <= 0x87)
    combined = Qt::Key_F1 + int(key - 0x70);
  else
    combined = int(key);  // letters and digits are their own keys
  if ((flags & kShortcutCtrl) != 0) combined |= Qt::CTRL;
  if ((flags & kShortcutShift) != 0) combined |= Qt::SHIFT;
  if ((flags & kShortcutAlt) != 0) combined |= Qt::ALT;
  return QKeySequence(combined);
}

int StandardBandWidth(int windowsKind) {
  switch (windowsKind) {
    case 1:
      return 269;
    case 6:
      return 267;
    default:
      return 265;
  }
}

// The steps build on each other: the view needs the document, the font bar made in CreateBars
// needs the view, and the first new document comes when view and bars are there to show it.
CMainFrame::CMainFrame(std::function<void()> onAbout, QWidget* parent)
    : QMainWindow(parent), onAbout_(std::move(onAbout)), placement_(WindowPlacement::Load()) {
  recentFiles_.Load();
  setObjectName("CMainFrame");
  document_.SetUi(this);
  view_ = new CDrawView(document_, this);
  setCentralWidget(view_);
  CreateBars();
  CreateStatusBar();
  RebuildAccelerators();
  view_->OnInitialUpdate();
  view_->OnActivateView(true);
  document_.OnNewDocument();
  // Installed on the application, so eventFilter sees events of objects all over the program. It
  // comes last, when the bars and the message pane used there exist.
  QCoreApplication::instance()->installEventFilter(this);
}

CMainFrame::~CMainFrame() {
  ClosePreview();
  QCoreApplication::instance()->removeEventFilter(this);
  // The view goes before the document it shows.
  delete view_;
  view_ = nullptr;
  // Reads the picture paths from document_, which as a member is still alive in the destructor's
  // body.
  DeleteTemporaryFiles();
}

// The object name is the command number in decimal. The frame is the parent and so owns the
// action, even when a toolbar shows it.
QAction* CMainFrame::CommandAction(UINT id, const QString& text) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::number(id));
  action->setStatusTip(QString::fromStdU16String(CommandStatusText(id)));
  action->setToolTip(QString::fromStdU16String(CommandToolTip(id)));
  connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  return action;
}

QToolBar* CMainFrame::AddBar(const char* name, const std::vector<UINT>& commands) {
  auto* bar = new QToolBar(this);
  bar->setObjectName(name);
  bar->setMovable(false);
  for (UINT id : commands) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    // Buttons use the tool tip as their text too, so a command without a second text line gets an
    // empty one.
    QAction* action = CommandAction(id, QString::fromStdU16String(CommandToolTip(id)));
    action->setIcon(ToolbarPicture(id, kMenuPictures));
    bar->addAction(action);
  }
  addToolBar(Qt::TopToolBarArea, bar);
  // Lets eventFilter catch the bar's context menu event and show the menu of bars instead.
  bar->installEventFilter(this);
  return bar;
}

void CMainFrame::CreateBars() {
  // Standard and font bar share the first row; the drawing and quick access bars have one each.
  standardBar_ = AddBar("128", kStandardButtons);
  if (auto* save = qobject_cast<QToolButton*>(
          standardBar_->widgetForAction(standardBar_->findChild<QAction*>(QString::number(kFileSave))))) {
    save->setPopupMode(QToolButton::MenuButtonPopup);
    connect(save, &QToolButton::triggered, this, [](QAction*) {});
    auto* menu = MakeSaveMenu().release();
    menu->setParent(save, menu->windowFlags());
    save->setMenu(menu);
  }
  auto* fontBar = new CFontBar(*view_, this);
  fontBar->setMovable(false);
  for (UINT id : kFontButtons) {
    QAction* action = CommandAction(id, QString::fromStdU16String(CommandToolTip(id)));
    action->setIcon(ToolbarPicture(id, kMenuPictures));
    fontBar->addAction(action);
  }
  // Pressing the name box pins its prompt in the message pane; the next mouse release, seen in
  // eventFilter, lets it go.
  fontBar->onNamePressed = [this] { LockStatusText(true); };
  addToolBar(Qt::TopToolBarArea, fontBar);
  fontBar->installEventFilter(this);
  fontBar_ = fontBar;
  view_->SetFontBar(fontBar);
  // The bar follows the selection as the framework's idle update would.
  auto* sync = new QTimer(this);
  connect(sync, &QTimer::timeout, fontBar, &CFontBar::Synchronise);
  sync->start(200);
  addToolBarBreak(Qt::TopToolBarArea);
  drawingBar_ = AddBar("131", kDrawingButtons);
  addToolBarBreak(Qt::TopToolBarArea);
  quickBar_ = new QToolBar(this);
  quickBar_->setObjectName("190");
  quickBar_->setMovable(false);
  for (std::size_t i = 0; i < std::size(kQuickButtons); ++i) {
    const UINT id = kQuickButtons[i];
    auto* button = new QToolButton(quickBar_);
    button->setObjectName(QString::number(id));
    button->setText(LocalizedQ(kQuickCaptions + int(i)));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (id >= 32938 && id <= 32940) {
      connect(button, &QToolButton::clicked, this, [this, button, id] {
        // The button numbers map straight onto the menu numbers: 32938 opens 191, 32939 opens 192
        // and 32940 opens 193.
        auto menu = MakeFieldMenu(191 + int(id - 32938));
        // exec returns after the menu has closed, so the local pointer may own it. The point is
        // the button's lower left corner.
        menu->exec(button->mapToGlobal(QPoint(0, button->height())));
      });
    } else {
      connect(button, &QToolButton::clicked, this, [this, id] { OnCommand(QuickCommand(id)); });
    }
    quickBar_->addWidget(button);
  }
  addToolBar(Qt::TopToolBarArea, quickBar_);
  quickBar_->installEventFilter(this);

  // The buttons show the pictures at their own size, as a toolbar of 16 x 15 images does.
  for (QToolBar* bar : {standardBar_, fontBar_, drawingBar_}) bar->setIconSize(kButtonPicture);
  // The first row's bands: the standard toolbar at least its band width by the OS code and as
  // wide as its buttons, the font bar at least its band width, taking the rest of the row; so
  // both show whole at the window's usual widths.
  standardBar_->setMinimumSize(StandardBandWidth(GetWindowsKind()), 24);
  fontBar_->setMinimumSize(kFontBandWidth, 24);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("59393");
  messagePane_ = new QLabel(bar);
  messagePane_->setObjectName("0");
  // The stretch of 1 gives this pane the room that the permanent panes at the right leave over.
  bar->addWidget(messagePane_, 1);
  const std::pair<const char*, const char*> panes[] = {
      {"32823", ""}, {"32824", ""}, {"59137", "CAP"}, {"59138", "NUM"}, {"59139", "SCRL"}};
  for (const auto& [name, text] : panes) {
    auto* pane = new QLabel(text, bar);
    pane->setObjectName(name);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    // The sample text sets the least width, so short or empty panes still have room for two
    // five-digit numbers.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("00000, 00000")));
    bar->addPermanentWidget(pane);
  }
  bar->installEventFilter(this);
}

// Can be called again to take up changed texts. The old shortcuts must go first, because Qt treats
// two shortcuts with the same key in one window as ambiguous and activates neither.
void CMainFrame::RebuildAccelerators() {
  for (auto& [id, shortcut] : accelerators_) delete shortcut;
  accelerators_.clear();
  for (const auto& [id, key] : kAccelerators) {
    auto* shortcut = new QShortcut(LocalizedAccelerator(id, key), this);
    shortcut->setContext(Qt::WindowShortcut);
    // The number is copied into the lambda, which outlives the loop.
    connect(shortcut, &QShortcut::activated, this, [this, command = id] { OnCommand(command); });
    accelerators_[id] = shortcut;
  }
}

// A command without a shortcut gives an empty sequence.
QKeySequence CMainFrame::AcceleratorOf(UINT command) const {
  const auto found = accelerators_.find(command);
  return found != accelerators_.end() ? found->second->key() : QKeySequence();
}

std::unique_ptr<QMenu> CMainFrame::MakeBarMenu() {
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName("143");
  // These numbers also appear in StateOf and OnCommand, so a new bar has to be added in all three
  // places.
  const std::pair<UINT, QWidget*> items[] = {
      {59392, standardBar_}, {32775, fontBar_}, {32776, drawingBar_}, {32777, quickBar_}, {59393, statusBar()}};
  for (const auto& [id, bar] : items) {
    QAction* action = menu->addAction(QString::fromStdU16String(MenuItemText(id, 0)));
    action->setObjectName(QString::number(id));
    action->setCheckable(true);
    // isVisibleTo tells whether the bar would show along with the frame, so the answer holds even
    // while the frame itself is hidden.
    action->setChecked(bar->isVisibleTo(this));
    connect(action, &QAction::triggered, this, [this, command = id] { OnCommand(command); });
  }
  return menu;
}

std::unique_ptr<QMenu> CMainFrame::MakeSaveMenu() {
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName("146");
  for (UINT id : {kFileSave, kFileSaveAs}) {
    QAction* action = menu->addAction(QString::fromStdU16String(MenuItemText(id, 0)));
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  return menu;
}

std::unique_ptr<QMenu> CMainFrame::MakeFieldMenu(int menuId) {
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName(QString::number(menuId));
  const std::pair<UINT, UINT> ranges[] = {{32780, 32785}, {32786, 32791}, {32792, 32795}};
  // Menu 191 gets the first range, 192 the second and 193 the third: 192 - 191 = 1 selects 32786
  // to 32791. The clamp keeps the index inside the array, so other numbers fall to the nearest
  // end.
  const auto [first, last] = ranges[std::size_t(std::clamp(menuId - 191, 0, 2))];
  for (UINT id = first; id <= last; ++id) {
    QAction* action = menu->addAction(QString::fromStdU16String(MenuItemText(id, 0)));
    action->setObjectName(QString::number(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  }
  return menu;
}

// While the lock holds, eventFilter does not let status tips overwrite the prompt. Unlocking
// clears the pane and does not bring back what stood there before.
void CMainFrame::LockStatusText(bool locked) {
  if (locked) {
    messagePane_->setText(QString::fromStdU16String(CommandStatusText(32821)));
    statusLock_ = true;
  } else {
    statusLock_ = false;
    messagePane_->clear();
  }
}

QString CMainFrame::StatusMessage() const { return messagePane_->text(); }

void CMainFrame::ToggleBar(QWidget* bar) { bar->setVisible(!bar->isVisibleTo(this)); }

// Acts on the first call only; later calls leave the window as the user has it.
void CMainFrame::ShowWithPlacement() {
  if (!firstShow_) return;
  firstShow_ = false;
  // right and bottom lie one past the window, while QRect counts its corners as inside, hence the
  // minus 1: left 100 and right 900 give a width of 800. The rectangle is set before showMaximized
  // so that it is the size the window returns to.
  setGeometry(QRect(QPoint(placement_.left, placement_.top), QPoint(placement_.right - 1, placement_.bottom - 1)));
  switch (placement_.state) {
    case 2:
      showMaximized();
      break;
    case 1:
      showMinimized();
      break;
    default:
      showNormal();
  }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    // The message pane keeps the font box's prompt while the status lock holds.
    if (!statusLock_ && messagePane_ != nullptr) messagePane_->setText(static_cast<QStatusTipEvent*>(event)->tip());
    // Tips travel up from widget to parent. Stopping them at the frame keeps QMainWindow from
    // showing the tip as a temporary message over the pane.
    return watched == this;
  }
  // A release anywhere in the program ends the lock, and the event then goes on its normal way.
  if (event->type() == QEvent::MouseButtonRelease && statusLock_) LockStatusText(false);
  if (event->type() == QEvent::ContextMenu && !InPrintPreview() &&
      (watched == standardBar_ || watched == fontBar_ || watched == drawingBar_ || watched == quickBar_ ||
       watched == statusBar())) {
    auto menu = MakeBarMenu();
    menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    // Reporting the event as handled keeps QMainWindow's own menu of toolbars from opening as
    // well. In print preview this branch is skipped.
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Removes the objects' picture files and the undo snapshot. The error code overload does not throw
// when a file is missing or in use, which matters because the destructor calls this.
void CMainFrame::DeleteTemporaryFiles() {
  std::error_code ignored;
  for (const auto& object : document_.Objects())
    if (!object->picturePath.empty()) std::filesystem::remove(object->picturePath, ignored);
  if (!Editor().UndoSnapshotFile.empty()) std::filesystem::remove(Editor().UndoSnapshotFile, ignored);
}

std::unique_ptr<CIconMenu> CMainFrame::LoadIconMenu() {
  ResetPopupTitles();
  auto menu = std::make_unique<CIconMenu>();
  // The result is kept so that the second reset also runs when loading fails.
  const bool loaded = menu->LoadMenu(128) != FALSE;
  ResetPopupTitles();
  if (!loaded) return nullptr;
  menu->LoadToolbarIcons(kMenuPictures);
  return menu;
}

// The result is null when the menu cannot be loaded, and the menu bar is then empty.
QMenu* CMainFrame::BuildWindowMenu() {
  // Emptied first, since it shows actions of the old menu, which the next assignment replaces.
  menuBar()->clear();
  windowMenu_ = LoadIconMenu();
  if (windowMenu_ == nullptr) return nullptr;
  for (const auto& sub : windowMenu_->SubMenus()) {
    QMenu* menu = sub->Menu();
    for (const auto& item : sub->Items())
      if (item->id != 0 && item->submenu == nullptr)
        connect(item->action, &QAction::triggered, this, [this, id = item->id] { OnCommand(id); });
    // States are worked out each time a menu opens, so nothing has to update its items when the
    // selection or the bars change.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      if (menu->findChild<QAction*>(QString::number(kRecentFile)) != nullptr || menu->property("recent").toBool())
        UpdateRecentFileMenu(*menu);
      for (QAction* action : menu->actions()) {
        bool ok = false;
        const UINT id = action->objectName().toUInt(&ok);
        // Skips actions whose name is no number, and the recent files, whose state
        // UpdateRecentFileMenu has just set.
        if (!ok || IsRecentFileCommand(id)) continue;
        const CommandState state = StateOf(id);
        action->setEnabled(state.enabled);
        // A check shows only on a checkable action. Tying the two together leaves unchecked items
        // without an empty check box.
        action->setCheckable(state.checked);
        action->setChecked(state.checked);
      }
    });
  }
  for (QAction* top : windowMenu_->Menu()->actions()) menuBar()->addAction(top);
  return windowMenu_->Menu();
}

// Loads the same menu a second time as a separate object; its items are not connected to OnCommand
// here.
QMenu* CMainFrame::BuildDefaultMenu() {
  defaultMenu_ = LoadIconMenu();
  return defaultMenu_ != nullptr ? defaultMenu_->Menu() : nullptr;
}

// Rebuilds the block of recent file entries where it stands in the menu. With two entries, the
// first keeps the placeholder's action and number 57616, and the second gets a new action numbered
// 57617.
void CMainFrame::UpdateRecentFileMenu(QMenu& fileMenu) {
  // The entries take the place of the "Recent File" item; without entries it shows, grayed.
  fileMenu.setProperty("recent", true);
  QAction* first = nullptr;
  std::vector<QAction*> old;
  for (QAction* action : fileMenu.actions()) {
    const UINT id = action->objectName().toUInt();
    if (IsRecentFileCommand(id)) {
      if (first == nullptr) first = action;
      old.push_back(action);
    }
  }
  // A menu without such an item is left alone, which also means that old is not empty below.
  if (first == nullptr) return;
  const QList<QAction*> all = fileMenu.actions();
  // The action after the block marks where to insert. If the block ends the menu, value gives
  // null, and insertAction then appends.
  QAction* before = all.value(all.indexOf(old.back()) + 1);
  const CIconMenuItem* placeholder = windowMenu_ != nullptr ? windowMenu_->ItemOf(first) : nullptr;
  const auto& entries = recentFiles_.Entries();
  if (entries.empty()) {
    // Goes back to one entry: the others are removed, and the first gets its general text again.
    for (QAction* action : old)
      if (action != first) fileMenu.removeAction(action), action->deleteLater();
    first->setText(QString::fromStdU16String(MenuItemText(kRecentFile, 0)));
    first->setEnabled(false);
  } else {
    // The placeholder's action stays (its record too) and shows the first entry.
    for (QAction* action : old)
      if (action != first || placeholder == nullptr) fileMenu.removeAction(action), action->deleteLater();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      QAction* action = nullptr;
      if (i == 0 && placeholder != nullptr) {
        action = first;
      } else {
        action = new QAction(&fileMenu);
        action->setObjectName(QString::number(kRecentFile + i));
        // Inserting before the same action each time keeps the entries in list order.
        fileMenu.insertAction(before, action);
        connect(action, &QAction::triggered, this, [this, id = UINT(kRecentFile + i)] { OnCommand(id); });
      }
      action->setText(QString::fromStdU16String(recentFiles_.MenuText(i)));
      action->setEnabled(true);
    }
  }
  // Told last, when the set of actions is final.
  if (CIconMenu* owner = windowMenu_ != nullptr ? windowMenu_->Find(&fileMenu) : nullptr) owner->SynchronizeMenu();
}

// A file that opens is remembered again; one that does not is dropped from the list.
void CMainFrame::OpenRecentFile(std::size_t index) {
  // The command range is fixed, but the list may be shorter.
  if (index >= recentFiles_.Entries().size()) return;
  // Taken as a copy, because the list can change before this method ends.
  const std::u16string path = recentFiles_.Entries()[index];
  if (document_.OpenDocument(std::filesystem::path(platform::WideToUtf8(path))))
    RememberDocumentPath();
  else
    recentFiles_.Remove(index);
}

// A document without a path, such as a new one, is not added.
void CMainFrame::RememberDocumentPath() {
  if (!document_.PathName().empty()) recentFiles_.Add(platform::Utf8ToWide(document_.PathName()));
}

// Tells whether a command is enabled and whether it is checked. Bars are checked while they show,
// the commands listed after them are always enabled, and the rest is the view's to answer.
CommandState CMainFrame::StateOf(UINT id) const {
  switch (id) {
    case 59392:
      return {true, standardBar_->isVisibleTo(this)};
    case 32775:
      return {true, fontBar_->isVisibleTo(this)};
    case 32776:
      return {true, drawingBar_->isVisibleTo(this)};
    case 32777:
      return {true, quickBar_->isVisibleTo(this)};
    case 59393:
      return {true, statusBar()->isVisibleTo(this)};
    case 32771:  // Upload..., which asks for the address itself when none is set
    case 32772:  // Upload Settings...
    case kPrintPreview:
    case kFileNew:
    case kFileOpen:
    case kFileSave:
    case kFileSaveAs:
    case kPageSetup:
    case kPrint:
    case kAppExit:
    case kAppAbout:
      return {true, false};
    default:
      return view_->StateOf(int(id));
  }
}

// The one place where the frame's menus, buttons and shortcuts arrive. Recent files are tested
// first because they are a range of numbers; whatever has no case goes to the view.
void CMainFrame::OnCommand(UINT id) {
  if (IsRecentFileCommand(id)) return OpenRecentFile(id - kRecentFile);
  switch (id) {
    case kFileNew:
      return document_.FileNew();
    case kFileOpen:
      document_.FileOpen();
      return RememberDocumentPath();
    case kFileSave:
      // The path is remembered only after a successful save, so a cancelled or failed one leaves
      // the list alone.
      if (document_.FileSave()) RememberDocumentPath();
      return;
    case kFileSaveAs:
      if (document_.FileSaveAs()) RememberDocumentPath();
      return;
    case kPrintPreview:
    case kQuickPreview:
      return StartPreview();
    case kAppExit:
      close();
      return;
    case kAppAbout:
      // Puts the view into its move tool before the dialog opens, as page setup, printing, object
      // settings and upload do below.
      view_->OnMoveTool();
      if (onAbout_) onAbout_();
      return;
    case kPageSetup: {
      view_->OnMoveTool();
      CPaperSetupDlg dialog(document_, printer_, letterLocale_, this);
      // The view keeps its own page extent, so it has to be told when the accepted settings may
      // have changed the paper.
      if (dialog.exec() == QDialog::Accepted) view_->SetPageExtent(document_.PageWidth(), document_.PageHeight());
      return;
    }
    case kPrint: {
      view_->OnMoveTool();
      platform::gdi::qt::PrintQueueChooser chooser(this);
      // Accepting with no queue chosen prints nothing.
      if (chooser.exec() == QDialog::Accepted && !chooser.Queue().empty()) Print(chooser.Queue());
      return;
    }
    case commands::kConfigObject:
    case commands::kFont: {
      // Tested here too, since a command can arrive without its menu item having been grayed
      // first.
      if (!view_->StateOf(int(id)).enabled) return;
      view_->OnMoveTool();
      ObjectConfigResults results;
      CPropertyHelp sheet(*view_, results, this);
      // The sheet collects its results, and they are applied to the view only when it is accepted.
      if (sheet.exec() == QDialog::Accepted) ApplyObjectConfig(*view_, results);
      return;
    }
    case 32771:  // Upload...
      view_->OnMoveTool();
      OnUpload(*view_);
      return;
    case 32772:  // Upload Settings...
      view_->OnMoveTool();
      OnUploadSettings(*view_);
      return;
    case kPrintDirect:
      view_->OnMoveTool();
      // Prints to the queue held by printer_ without asking; if it cannot be loaded, nothing is
      // printed.
      if (printer_.Load()) Print(printer_.Queue());
      return;
    case 59392:
      return ToggleBar(standardBar_);
    case 32775:
      return ToggleBar(fontBar_);
    case 32776:
      return ToggleBar(drawingBar_);
    case 32777:
      return ToggleBar(quickBar_);
    case 59393:
      return ToggleBar(statusBar());
    default:
      view_->OnCommand(int(id));
  }
}

void CMainFrame::StartPreview() {
  if (preview_ != nullptr) return;
  view_->OnMoveTool();
  // Open text editors are closed while the view is still in place, before the preview is made from
  // it.
  view_->CloseTextEditors();
  // The bars but the status bar give way to the preview's own toolbar.
  barsBeforePreview_.clear();
  for (QWidget* bar : std::initializer_list<QWidget*>{standardBar_, fontBar_, drawingBar_, quickBar_}) {
    // The visibility is noted before hiding, so that ClosePreview can leave a bar hidden that the
    // user had switched off.
    barsBeforePreview_.emplace_back(bar, bar->isVisibleTo(this));
    bar->hide();
  }
  // setCentralWidget would delete the widget it replaces, so the view is taken out first and lives
  // on hidden.
  takeCentralWidget();
  view_->hide();
  preview_ = new CMyPreviewView(
      *view_,
      [this] {
        // The preview is closed before printing, so the print dialog opens over the normal window.
        // The preview object survives this call because ClosePreview deletes it later.
        ClosePreview();
        OnCommand(kPrint);
      },
      [this] { ClosePreview(); }, this);
  setCentralWidget(preview_);
  preview_->show();
}

// Does nothing without a preview, so the destructor can call it in either case.
void CMainFrame::ClosePreview() {
  if (preview_ == nullptr) return;
  // Taken out of the frame before the view goes back in, so that setCentralWidget finds nothing to
  // delete.
  QWidget* preview = takeCentralWidget();
  preview->hide();
  preview->setParent(this);  // the frame still owns it should it go first
  preview->deleteLater();    // after the click that may have closed it
  preview_ = nullptr;
  setCentralWidget(view_);
  view_->show();
  for (const auto& [bar, visible] : barsBeforePreview_) bar->setVisible(visible);
  barsBeforePreview_.clear();
}

// Prints the page to the given queue and reports failure both by a message box and by the result.
bool CMainFrame::Print(const std::u16string& queue) {
  // The template's paper goes into the default queue's settings first.
  const bool defaults = printer_.Load();
  // Null tells the document that there are no printer defaults to work with.
  document_.SetPrinterDefaults(defaults ? &printer_ : nullptr);
  document_.ApplyPageSetup();
  view_->SetPageExtent(document_.PageWidth(), document_.PageHeight());
  // The settings belong to the default queue, so they go along only when that queue is the target;
  // other queues get null.
  const DEVMODEW* devmode = defaults && queue == printer_.Queue() ? printer_.DevMode() : nullptr;
  if (PrintPage(*view_, queue, devmode)) return true;
  Ask(CLrcText().GetString(61705), 0x10 /* MB_ICONERROR */);
  return false;
}

void CMainFrame::OpenCommandLineFile(const CommandLine& commandLine) {
  if (!commandLine.file) return;
  // The delay of zero puts this off until the event loop runs, when the window is already up. The
  // command line is captured as a copy, because the reference may be gone by then.
  QTimer::singleShot(0, this, [this, commandLine] {
    const bool opened = document_.OpenDocument(*commandLine.file);
    if (opened) RememberDocumentPath();
    if (!commandLine.printAndExit) return;
    if (opened) OnCommand(kPrintDirect);
    // Reached even when the file did not open, so a print-and-exit run still ends.
    PostClose();
  });
}

int CMainFrame::Ask(const std::string& text, UINT type) {
  const std::string caption = CLrcText().GetString(57344);
  return platform::MessageBoxA(static_cast<QWidget*>(this), text.c_str(), caption.c_str(), type);
}

// A cancelled dialog gives no value rather than an empty path.
std::optional<std::filesystem::path> CMainFrame::ChooseFileToOpen(const std::filesystem::path& initialFolder) {
  const QString chosen =
      QFileDialog::getOpenFileName(this, {}, QString::fromStdString(initialFolder.string()), "CoverPage Files (*.cpt)");
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

std::optional<std::filesystem::path> CMainFrame::ChooseFileToSave(const std::filesystem::path& initial) {
  QFileDialog dialog(this, {}, QString::fromStdString(initial.string()), "CoverPage Files (*.cpt)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The suffix is added when the user types none, so "letter" is saved as "letter.cpt".
  dialog.setDefaultSuffix("cpt");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void CMainFrame::SetMainWindowTitle(const std::string& title) {
  setWindowTitle(QString::fromStdU16String(platform::AnsiToWide(title)));
}

void CMainFrame::PostClose() {
  // Queued, so the calling code finishes before the window starts to close.
  QTimer::singleShot(0, this, [this] { close(); });
}

// The document may ask about unsaved changes first; a false answer keeps the window open and saves
// no placement.
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!document_.SaveModified()) {
    event->ignore();
    return;
  }
  // The geometry outside the maximized or minimized state, so a window closed while maximized
  // still remembers its normal size. If it is not valid, the loaded values stay.
  const QRect normal = normalGeometry();
  if (normal.isValid()) {
    placement_.left = normal.left();
    placement_.top = normal.top();
    // QRect's right edge is the last column inside, so 1 is added to store the edge past it: left
    // 100 and width 800 give 899, stored as 900. ShowWithPlacement takes the 1 off again.
    placement_.right = normal.right() + 1;
    placement_.bottom = normal.bottom() + 1;
  }
  // The same codes that ShowWithPlacement reads: 2 maximized, 1 minimized, 0 normal.
  placement_.state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  placement_.Save();
  event->accept();
}

}  // namespace leafwright
