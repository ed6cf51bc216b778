#pragma once

// The tray icon's context menu (menu 136): Settings, Event Log Viewer, the login submenu,
// About and Exit, texts by number. The login submenu lists the monitored entries by their
// machine text ("&" shown as itself), rebuilt at every show; its items carry the login
// commands, ENTRY_MAX consecutive numbers from kFirstLoginCommand, clear of the fixed commands.
// Every item's command number is its action's data; a triggered item calls the menu's command
// handler with it.
#include <QMenu>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "MonitoredEntry/EntryManager.h"

namespace Watchpost::UI {

class PopupMenu {
 public:
  static constexpr UINT kFirstLoginCommand = 33024;

  PopupMenu(MonitoredEntry::EntryManager& manager, std::function<void(UINT)> onCommand);
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // Rebuilds the login submenu and pops the menu up at the cursor, right- and bottom-aligned.
  void Show(QWidget& frame);
  // Rebuilds the login submenu from the monitored entries.
  void ConstructSubMenu();
  // The entry of login command `command` in the last built submenu; none for another number.
  std::optional<ID> GetLoginEntry(UINT command) const;

  QMenu& GetMenu();
  QMenu& GetLoginMenu();

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

}  // namespace Watchpost::UI
