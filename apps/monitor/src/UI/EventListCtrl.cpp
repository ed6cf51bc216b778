/*
 * Supplies the rows and columns of an event list and the operations on a single event. Rows are
 * only keys: the source collects them from the entry database, and the columns look the event up
 * again through Lookup each time a value, a bold state or an order is asked for. The source's key
 * methods and the columns take no lock and rely on their caller for it, while MarkRead and
 * MakeMachineEvent open a transaction or lock of their own.
 */
#include "UI/EventListCtrl.h"

#include <stdexcept>
#include <tuple>

#include "UI/EntryListCtrl.h"
#include "UI/Strings.h"
#include "UI/Utility.h"

namespace Watchpost::UI {
namespace {

using MonitoredEntry::EntryManager;
using TextColumn = VirtualList::Column<EntryManager, EventKey, VirtualList::TextColumn>;
using ImageColumn = VirtualList::Column<EntryManager, EventKey, VirtualList::ImageColumn>;

// Neither checks nor locks: the entry and the event must exist, and the caller must keep the entry
// lock while it uses the returned reference.
const MonitoredEntry::Event& Lookup(EntryManager& manager, const EventKey& key) {
  return manager.GetEntryDB().GetEntry(key.first).GetEventLogRef().GetEvent(key.second);
}

class UnreadIconColumn : public ImageColumn {
 public:
  using ImageColumn::ImageColumn;
  // The value is an index into the image list that EventListCtrl's constructor installs: 1 for a
  // read event, 2 for an unread one.
  int GetValue(const EventKey& key) const override { return Read(key) ? 1 : 2; }

 protected:
  // Read events first.
  bool Order(const EventKey& a, const EventKey& b) const override { return Read(a) && !Read(b); }

 private:
  bool Read(const EventKey& key) const { return Lookup(GetModel(), key).IsRead(); }
};

// A text of the event, bold while the event is unread.
class EventTextColumn : public TextColumn {
 public:
  using TextColumn::TextColumn;
  bool IsBold(const EventKey& key) const override { return !Event(key).IsRead(); }

 protected:
  const MonitoredEntry::Event& Event(const EventKey& key) const { return Lookup(GetModel(), key); }
};

class EventNameColumn : public EventTextColumn {
 public:
  EventNameColumn(EntryManager& model, int width) : EventTextColumn(LoadLrcString(123), model, width) {}
  std::u16string GetValue(const EventKey& key) const override { return Event(key).GetProperty().GetCategory(); }
};

// Order passes its arguments on swapped to get the latest first: for a at 10:05 and b at 09:30 it
// asks whether 09:30 is earlier than 10:05, gets true, and a goes above b.
class TimeColumn : public EventTextColumn {
 public:
  TimeColumn(EntryManager& model, int width) : EventTextColumn(LoadLrcString(125), model, width) {}
  std::u16string GetValue(const EventKey& key) const override { return FormatEventTime(Time(key)); }

 protected:
  // The latest first.
  bool Order(const EventKey& a, const EventKey& b) const override { return IsEarlierEventTime(Time(b), Time(a)); }

 private:
  const RSS::EventTime& Time(const EventKey& key) const { return Event(key).GetProperty().GetTime(); }
};

class InfoColumn : public EventTextColumn {
 public:
  InfoColumn(EntryManager& model, int width) : EventTextColumn(LoadLrcString(124), model, width) {}
  std::u16string GetValue(const EventKey& key) const override { return Event(key).GetProperty().GetInfo(); }
};

}  // namespace

std::unique_ptr<EventListSource::Container> EventListSource::GetKeys() {
  auto keys = std::make_unique<Container>();
  // No entry set and an entry since deleted both give an empty container, not a null pointer, so
  // callers may dereference the result unchecked.
  if (!entry_ || !manager_.GetEntryDB().Exists(*entry_)) return keys;
  for (const MonitoredEntry::Event& event : manager_.GetEntryDB().GetEntry(*entry_).GetEventLogRef())
    keys->emplace_back(*entry_, event.GetID());
  return keys;
}

bool EventListSource::Contains(const EventKey& key) {
  const MonitoredEntry::EntryDB& db = manager_.GetEntryDB();
  // The entry is tested first, so GetEntry is reached only for an id the database has.
  return db.Exists(key.first) && db.GetEntry(key.first).GetEventLogRef().Exists(key.second);
}

EventListCtrl::EventListCtrl(QWidget* parent) : Control(parent) { SetSmallImageList(UnreadImageList()); }

EventListCtrl::ColumnPtr EventListCtrl::CreateColumn(const std::string& name, EventListSource& source, int width) {
  EntryManager& model = source.GetModel();
  if (name == "UnreadIconColumn") return std::make_shared<UnreadIconColumn>(model, width);
  if (name == "EventNameColumn") return std::make_shared<EventNameColumn>(model, width);
  if (name == "TimeColumn") return std::make_shared<TimeColumn>(model, width);
  if (name == "InfoColumn") return std::make_shared<InfoColumn>(model, width);
  throw std::invalid_argument("no event column \"" + name + "\"");
}

bool IsEarlierEventTime(const RSS::EventTime& a, const RSS::EventTime& b) {
  const auto fields = [](const RSS::EventTime& t) {
    return std::make_tuple(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
                           t.GetSecond().value_or(0));
  };
  // Tuples compare field by field from the year down, and the first difference decides. 10:05
  // without seconds counts as 10:05:00, so it is earlier than 10:05:30 on the same day and equal
  // to 10:05:00.
  return fields(a) < fields(b);
}

// Works on copies: the changed event goes into the log, the log into the entry copy, and the entry
// into the transaction. The existence tests run inside the transaction, and both early returns
// leave before SetEntry and Commit.
void MarkRead(EntryManager& manager, const EventKey& key) {
  MonitoredEntry::Transaction transaction(manager);
  if (!manager.GetEntryDB().Exists(key.first)) return;
  const MonitoredEntry::EntryPtr entry = manager.GetEntryDB().GetEntryCopy(key.first);
  const std::shared_ptr<MonitoredEntry::EventLog> log = entry->GetEventLog();
  if (!log->Exists(key.second)) return;
  MonitoredEntry::Event event = log->GetEvent(key.second);
  event.SetRead(true);
  log->SetEvent(event);
  entry->SetEventLog(log);
  transaction.SetEntry(entry);
  transaction.Commit();
}

// The lock spans the tests and the building of the result, because entry is a reference into the
// database; the returned value is complete before the lock is released.
std::optional<MachineEvent::Event> MakeMachineEvent(EntryManager& manager, const EventKey& key) {
  const MonitoredEntry::EntryLock lock(manager);
  const MonitoredEntry::EntryDB& db = manager.GetEntryDB();
  if (!db.Exists(key.first)) return std::nullopt;
  const MonitoredEntry::Entry& entry = db.GetEntry(key.first);
  if (!entry.GetEventLogRef().Exists(key.second)) return std::nullopt;
  return MachineEvent::Event{entry.GetProperty().GetMFP(), entry.GetProperty().GetUser(),
                             entry.GetEventLogRef().GetEvent(key.second)};
}

}  // namespace Watchpost::UI
