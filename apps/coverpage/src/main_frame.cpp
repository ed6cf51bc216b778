#include "leafwright/main_frame.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QTimer>

#include "leafwright/command_ids.h"
#include "leafwright/draw_view.h"
#include "leafwright/localized_strings.h"
#include "leafwright/menu_texts.h"
#include "leafwright/resources.h"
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

MenuTemplateItem Command(UINT id) { return {id, {}, false}; }
MenuTemplateItem Separator() { return {0, {}, false}; }
MenuTemplateItem Popup(std::vector<MenuTemplateItem> children) { return {0, std::move(children), true}; }
std::vector<MenuTemplateItem> Range(UINT first, UINT last) {
  std::vector<MenuTemplateItem> items;
  for (UINT id = first; id <= last; ++id) items.push_back(Command(id));
  return items;
}

std::vector<MenuTemplateItem> MakeMainMenu() {
  return {
      Popup({Command(kFileNew), Command(kFileOpen), Command(kFileSave), Command(kFileSaveAs), Separator(),
             Command(32771), Command(32772), Separator(), Command(57607), Command(32773), Separator(),
             Command(kRecentFile), Separator(), Command(kAppExit)}),
      Popup({Command(57643), Separator(), Command(57635), Command(57634), Command(57637), Command(57632), Separator(),
             Command(57642)}),
      Popup({Command(32774), Popup(Range(32775, 32777)), Command(59393), Separator(), Command(32778), Command(32779)}),
      Popup({Popup(Range(32780, 32785)), Popup(Range(32786, 32791)), Popup(Range(32792, 32795)), Separator(),
             Command(32796), Command(32797)}),
      Popup(Range(32798, 32802)),
      Popup({Command(32803), Popup(Range(32804, 32806)), Command(32807), Separator(), Popup(Range(32808, 32811)),
             Popup(Range(32812, 32815))}),
      Popup({Command(57667), Separator(), Command(kAppAbout)}),
  };
}

}  // namespace

const std::vector<MenuTemplateItem>& MainMenuTemplate() {
  static const std::vector<MenuTemplateItem> menu = [] {
    // The Toolbar popup holds the Standard bar's item first.
    auto items = MakeMainMenu();
    auto& toolbars = items[2].children[1].children;
    toolbars.insert(toolbars.begin(), Command(59392));
    return items;
  }();
  return menu;
}

CMainFrame::CMainFrame(std::function<void()> onAbout, QWidget* parent)
    : QMainWindow(parent), onAbout_(std::move(onAbout)) {
  setObjectName("CMainFrame");
  document_.SetUi(this);
  view_ = new CDrawView(document_, this);
  setCentralWidget(view_);
  view_->OnInitialUpdate();
  view_->OnActivateView(true);
  document_.OnNewDocument();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::AddItems(QMenu& menu, const std::vector<MenuTemplateItem>& items) {
  for (const MenuTemplateItem& item : items) {
    if (item.popup) {
      QMenu* popup = menu.addMenu(QString::fromStdU16String(MenuItemText(0, kMenuItemPopup)));
      AddItems(*popup, item.children);
    } else if (item.id == 0) {
      menu.addSeparator();
    } else {
      QAction* action = menu.addAction(QString::fromStdU16String(MenuItemText(item.id, 0)));
      action->setObjectName(QString::number(item.id));
      connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    }
  }
  connect(&menu, &QMenu::aboutToShow, this, [this, &menu] {
    for (QAction* action : menu.actions()) {
      bool ok = false;
      const int id = action->objectName().toInt(&ok);
      if (!ok || view_ == nullptr) continue;
      const CommandState state = view_->StateOf(id);
      if (MenuTextId(UINT(id)) == 0 || id >= 57600) continue;  // the frame's own commands stay enabled
      action->setEnabled(state.enabled);
      action->setCheckable(state.checked);
      action->setChecked(state.checked);
    }
  });
}

void CMainFrame::BuildWindowMenu() {
  menuBar()->clear();
  ResetPopupTitles();
  for (const MenuTemplateItem& top : MainMenuTemplate()) {
    QMenu* menu = menuBar()->addMenu(QString::fromStdU16String(MenuItemText(0, kMenuItemPopup)));
    AddItems(*menu, top.children);
  }
  ResetPopupTitles();
}

void CMainFrame::OnCommand(UINT id) {
  switch (id) {
    case kFileNew:
      return document_.FileNew();
    case kFileOpen:
      return document_.FileOpen();
    case kFileSave:
      document_.FileSave();
      return;
    case kFileSaveAs:
      document_.FileSaveAs();
      return;
    case kAppExit:
      close();
      return;
    case kAppAbout:
      view_->OnMoveTool();
      if (onAbout_) onAbout_();
      return;
    default:
      view_->OnCommand(int(id));
  }
}

void CMainFrame::OpenCommandLineFile(const CommandLine& commandLine) {
  if (!commandLine.file) return;
  QTimer::singleShot(0, this, [this, commandLine] {
    const bool opened = document_.OpenDocument(*commandLine.file);
    if (commandLine.printAndExit && opened) PostClose();
  });
}

int CMainFrame::Ask(const std::string& text, UINT type) {
  const std::string caption = CLrcText().GetString(57344);
  return platform::MessageBoxA(static_cast<QWidget*>(this), text.c_str(), caption.c_str(), type);
}

std::optional<std::filesystem::path> CMainFrame::ChooseFileToOpen(const std::filesystem::path& initialFolder) {
  const QString chosen =
      QFileDialog::getOpenFileName(this, {}, QString::fromStdString(initialFolder.string()), "CoverPage Files (*.cpt)");
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

std::optional<std::filesystem::path> CMainFrame::ChooseFileToSave(const std::filesystem::path& initial) {
  QFileDialog dialog(this, {}, QString::fromStdString(initial.string()), "CoverPage Files (*.cpt)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("cpt");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void CMainFrame::SetMainWindowTitle(const std::string& title) {
  setWindowTitle(QString::fromStdU16String(platform::AnsiToWide(title)));
}

void CMainFrame::PostClose() {
  QTimer::singleShot(0, this, [this] { close(); });
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!document_.SaveModified()) {
    event->ignore();
    return;
  }
  WriteProfileInt(u"Window", u"State", isMaximized() ? 2 : isMinimized() ? 1 : 0);
  event->accept();
}

}  // namespace leafwright
