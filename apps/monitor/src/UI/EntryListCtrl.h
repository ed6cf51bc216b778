#pragma once

// The list of monitored entries: keys are entry ids in the entry database's order, the lock is
// the entry manager's entry lock. Columns by name: "UnreadIconColumn", "MFPNameColumn",
// "UserNameColumn", "StatusColumn", "EnableNoticeColumn".
#include <memory>
#include <string>
#include <vector>

#include "MonitoredEntry/EntryManager.h"
#include "UI/VirtualList/Control.h"

namespace Watchpost::UI {

class EntryListSource : public VirtualList::Source<ID> {
 public:
  explicit EntryListSource(MonitoredEntry::EntryManager& manager) : manager_(manager) {}

  std::unique_ptr<Container> GetKeys() override;
  bool Contains(const ID& id) override;
  void Lock() override { manager_.Lock(); }
  void Unlock() override { manager_.Unlock(); }

  MonitoredEntry::EntryManager& GetModel() const { return manager_; }

 private:
  MonitoredEntry::EntryManager& manager_;
};

// An entry's state as the lists show it: monitoring, switched off, or failing to connect.
enum class EntryStatus { Monitoring = 0, NotMonitoring = 1, ConnectionError = 2 };
EntryStatus GetEntryStatus(const MonitoredEntry::Entry& entry);
// Texts 144, 146 and 145.
std::u16string GetEntryStatusText(EntryStatus status);
// The device's name, or its host when it has none; the user's display name, or the account id.
std::u16string GetMachineText(const MonitoredEntry::MFP& mfp);
std::u16string GetUserText(const MonitoredEntry::User& user);

// The small images of the entry and event lists: 0 the unread column's header (139), 1 nothing
// unread (142), 2 unread (140).
std::vector<QIcon> UnreadImageList();

class EntryListCtrl : public VirtualList::Control<EntryListSource> {
 public:
  // Installs UnreadImageList().
  explicit EntryListCtrl(QWidget* parent = nullptr);

  // The column of that name over the source's model; std::invalid_argument for another name.
  static ColumnPtr CreateColumn(const std::string& name, EntryListSource& source, int width);

 protected:
  bool HasChanged(const Keys& current, const Keys& fresh) const override { return current != fresh; }
};

}  // namespace Watchpost::UI
