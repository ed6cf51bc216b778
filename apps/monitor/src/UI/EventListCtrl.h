#pragma once

// The events of one entry as a list: keys are (entry id, event id) pairs in the event log's order,
// the lock is the entry manager's entry lock. Columns by name: "UnreadIconColumn" (read events
// first), "EventNameColumn", "TimeColumn" (the latest first), "InfoColumn"; the texts of an unread
// event are bold. Also the entry's events as the dialogs change and show them, and the signal that
// asks the event monitors of a device to fetch their feeds at once.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "MachineEvent/PopupEventManager.h"
#include "Monitor/Signal.h"
#include "MonitoredEntry/EntryManager.h"
#include "UI/VirtualList/Control.h"

namespace Watchpost::UI {

using EventKey = std::pair<ID, ID>;  // entry id, event id

class EventListSource : public VirtualList::Source<EventKey> {
 public:
  explicit EventListSource(MonitoredEntry::EntryManager& manager) : manager_(manager) {}

  // The events of the entry set, when it exists; else none.
  std::unique_ptr<Container> GetKeys() override;
  bool Contains(const EventKey& key) override;
  void Lock() override { manager_.Lock(); }
  void Unlock() override { manager_.Unlock(); }

  // The entry whose events are listed; none for no entry.
  void SetEntry(std::optional<ID> entry) { entry_ = entry; }
  const std::optional<ID>& GetEntry() const { return entry_; }
  MonitoredEntry::EntryManager& GetModel() const { return manager_; }

 private:
  MonitoredEntry::EntryManager& manager_;
  std::optional<ID> entry_;
};

class EventListCtrl : public VirtualList::Control<EventListSource> {
 public:
  // Installs the entry list's images (UnreadImageList).
  explicit EventListCtrl(QWidget* parent = nullptr);

  // The column of that name over the source's model; std::invalid_argument for another name.
  static ColumnPtr CreateColumn(const std::string& name, EventListSource& source, int width);

 protected:
  bool HasChanged(const Keys& current, const Keys& fresh) const override { return current != fresh; }
};

// The event list's time order: year, month, day, hour and minute, then the seconds with a missing
// part as 0, so times with and without seconds can be ordered together (equal times keep the
// log's order).
bool IsEarlierEventTime(const RSS::EventTime& a, const RSS::EventTime& b);

// Sets the event's Read flag in a transaction of its own; nothing when the entry or the event is
// gone.
void MarkRead(MonitoredEntry::EntryManager& manager, const EventKey& key);
// What the event details show of the event: the entry's machine and user and the event; nothing
// when the entry or the event is gone.
std::optional<MachineEvent::Event> MakeMachineEvent(MonitoredEntry::EntryManager& manager, const EventKey& key);

// "Fetch now" for every entry on the same device host (the host texts compared exactly).
class UpdateSignal : public Monitor::Signal {
 public:
  explicit UpdateSignal(MonitoredEntry::Distinction distinction) : distinction_(std::move(distinction)) {}
  bool IsFrom(const MonitoredEntry::Distinction& distinction) const override {
    return distinction.GetMFP().GetHost() == distinction_.GetMFP().GetHost();
  }

 private:
  MonitoredEntry::Distinction distinction_;
};

}  // namespace Watchpost::UI
