/*
 * Builds the tray icon's menu and its login submenu, with one login command for each monitored
 * entry. A chosen action passes its number to the handler given at construction, and GetLoginEntry
 * turns a login number back into the entry's ID. Show rebuilds the submenu each time, so numbers
 * hold only until the next rebuild.
 */
#include "UI/PopupMenu.h"

#include <QCursor>

#include "UI/EntryListCtrl.h"
#include "UI/Resources.h"
#include "UI/Strings.h"

namespace Watchpost::UI {
namespace {

QString Text(UINT id) { return QString::fromStdU16String(LoadLrcString(id)); }

}  // namespace

struct PopupMenu::Pimpl {
  Pimpl(MonitoredEntry::EntryManager& entries, std::function<void(UINT)> handler)
      : manager(entries), onCommand(std::move(handler)) {}

  void AddCommand(QMenu& to, const QString& text, UINT command) {
    QAction* action = to.addAction(text);
    action->setData(command);
    // The menus that own these actions are members of this same Pimpl, so `this` outlives the
    // connection.
    QObject::connect(action, &QAction::triggered, [this, command] { onCommand(command); });
  }

  MonitoredEntry::EntryManager& manager;
  std::function<void(UINT)> onCommand;
  QMenu menu;
  QMenu login;
  // Element i belongs to command kFirstLoginCommand + i, in the order of the submenu.
  std::vector<ID> loginEntries;
};

PopupMenu::PopupMenu(MonitoredEntry::EntryManager& manager, std::function<void(UINT)> onCommand)
    : pimpl_(std::make_shared<Pimpl>(manager, std::move(onCommand))) {
  using namespace resources;
  Pimpl& p = *pimpl_;
  p.AddCommand(p.menu, Text(IDS_MENU_SETTINGS), ID_SETTINGS);
  p.AddCommand(p.menu, Text(IDS_MENU_EVENT_LOG), ID_EVENT_LOG);
  p.login.setTitle(Text(IDS_LOGIN_MENU));
  p.menu.addMenu(&p.login);
  p.menu.addSeparator();
  p.AddCommand(p.menu, Text(IDS_MENU_ABOUT), ID_APP_ABOUT);
  p.AddCommand(p.menu, Text(IDS_MENU_EXIT), ID_APP_EXIT);
  ConstructSubMenu();
}

PopupMenu::~PopupMenu() = default;

void PopupMenu::ConstructSubMenu() {
  std::vector<ID> ids;
  std::vector<QString> texts;
  {
    // IDs and texts are collected under the lock; the menu is rebuilt after its release.
    const MonitoredEntry::EntryLock lock(pimpl_->manager);
    for (const MonitoredEntry::EntryPtr& entry : pimpl_->manager.Search(MonitoredEntry::IsMonitored)) {
      ids.push_back(entry->GetID());
      // A single & would mark a shortcut key, so "R&D" is passed as "R&&D" to read "R&D" in the
      // menu.
      texts.push_back(QString::fromStdU16String(GetMachineText(entry->GetProperty().GetMFP())).replace("&", "&&"));
    }
  }
  pimpl_->login.clear();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    pimpl_->AddCommand(pimpl_->login, texts[i], kFirstLoginCommand + static_cast<UINT>(i));
  }
  pimpl_->loginEntries = std::move(ids);
}

std::optional<ID> PopupMenu::GetLoginEntry(UINT command) const {
  // Checked before the subtraction, which would wrap around for smaller unsigned numbers.
  // kFirstLoginCommand + 2 gives index 2, the third entry, or nothing when only two are listed.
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
  // Puts the menu's bottom-right corner at the pointer: at (1900, 1060) a 200 by 150 menu opens
  // from (1700, 910). popup returns at once; the choice arrives later through the actions.
  menu.popup(cursor - QPoint(size.width(), size.height()));
}

QMenu& PopupMenu::GetMenu() { return pimpl_->menu; }
QMenu& PopupMenu::GetLoginMenu() { return pimpl_->login; }

}  // namespace Watchpost::UI
