#include "UI/PopupMenu.h"

#include <QCursor>

#include "UI/EntryListCtrl.h"
#include "UI/Resources.h"
#include "UI/Strings.h"

namespace Watchpost::UI {
namespace {

QString Text(UINT id) { return QString::fromStdU16String(LoadLrcString(id)); }

QAction* AddCommand(QMenu& menu, UINT textId, UINT command) {
  QAction* action = menu.addAction(Text(textId));
  action->setData(command);
  return action;
}

}  // namespace

struct PopupMenu::Pimpl {
  explicit Pimpl(MonitoredEntry::EntryManager& entries) : manager(entries) {}

  MonitoredEntry::EntryManager& manager;
  QMenu menu;
  QMenu login;
  std::vector<ID> loginEntries;
};

PopupMenu::PopupMenu(MonitoredEntry::EntryManager& manager) : pimpl_(std::make_shared<Pimpl>(manager)) {
  using namespace resources;
  QMenu& menu = pimpl_->menu;
  AddCommand(menu, IDS_MENU_SETTINGS, ID_SETTINGS);
  AddCommand(menu, IDS_MENU_EVENT_LOG, ID_EVENT_LOG);
  pimpl_->login.setTitle(Text(IDS_LOGIN_MENU));
  menu.addMenu(&pimpl_->login);
  menu.addSeparator();
  AddCommand(menu, IDS_MENU_ABOUT, ID_APP_ABOUT);
  AddCommand(menu, IDS_MENU_EXIT, ID_APP_EXIT);
  ConstructSubMenu();
}

PopupMenu::~PopupMenu() = default;

void PopupMenu::ConstructSubMenu() {
  std::vector<ID> ids;
  std::vector<QString> texts;
  {
    const MonitoredEntry::EntryLock lock(pimpl_->manager);
    for (const MonitoredEntry::EntryPtr& entry : pimpl_->manager.Search(MonitoredEntry::IsMonitored)) {
      ids.push_back(entry->GetID());
      texts.push_back(QString::fromStdU16String(GetMachineText(entry->GetProperty().GetMFP())).replace("&", "&&"));
    }
  }
  pimpl_->login.clear();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    pimpl_->login.addAction(texts[i])->setData(kFirstLoginCommand + static_cast<UINT>(i));
  }
  pimpl_->loginEntries = std::move(ids);
}

std::optional<ID> PopupMenu::GetLoginEntry(UINT command) const {
  if (command < kFirstLoginCommand) return std::nullopt;
  const std::size_t index = command - kFirstLoginCommand;
  if (index >= pimpl_->loginEntries.size()) return std::nullopt;
  return pimpl_->loginEntries[index];
}

void PopupMenu::Show(QWidget& frame) {
  ConstructSubMenu();
  frame.activateWindow();
  QMenu& menu = pimpl_->menu;
  const QPoint cursor = QCursor::pos();
  const QSize size = menu.sizeHint();
  menu.popup(cursor - QPoint(size.width(), size.height()));
}

QMenu& PopupMenu::GetMenu() { return pimpl_->menu; }
QMenu& PopupMenu::GetLoginMenu() { return pimpl_->login; }

}  // namespace Watchpost::UI
