#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Monitor/MonitorManager.h"
#include "System/ConfigSnapshot.h"
#include "TestEntries.h"

namespace Watchpost::Monitor::testing {
namespace {

using MonitoredEntry::testing::MakeProperty;

// Counts the rereads it is asked for and answers them as told.
struct CountedMonitor {
  explicit CountedMonitor(const ID& id) : id(id) {}
  bool Update() {
    ++updates;
    return takesEntry;
  }
  void start() {}
  ID id;
  int updates = 0;
  bool takesEntry = true;
};

class CountedManager : public MonitorManager<CountedMonitor> {
 public:
  // The ids of the monitors a datagram from `sender` is handed to, in call order.
  std::vector<int> From(const char* sender) {
    std::vector<int> ids;
    ForEachFrom(boost::asio::ip::make_address(sender),
                [&](const MonitorPtr& monitor) { ids.push_back(monitor->id.GetValue()); });
    return ids;
  }
  // Each monitor's count of rereads, in id order.
  std::vector<int> Updates() {
    std::vector<int> counts;
    ForEach([&](const MonitorPtr& monitor) { counts.push_back(monitor->updates); });
    return counts;
  }
  void SetTakesEntry(int id, bool takes) {
    ForEach([&](const MonitorPtr& monitor) {
      if (monitor->id.GetValue() == id) monitor->takesEntry = takes;
    });
  }

 protected:
  MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager&) override {
    return boost::make_shared<CountedMonitor>(id);
  }
};

void Append(MonitoredEntry::EntryManager& entries, const std::vector<MonitoredEntry::EntryProperty>& properties) {
  MonitoredEntry::Transaction t(entries);
  for (const MonitoredEntry::EntryProperty& property : properties) t.Append(property);
  t.Commit();
}

void SetHost(MonitoredEntry::EntryManager& entries, int id, const std::u16string& host) {
  MonitoredEntry::Transaction t(entries);
  MonitoredEntry::EntryPtr entry = entries.GetEntryDB().GetEntryCopy(ID(id));
  MonitoredEntry::EntryProperty property = entry->GetProperty();
  MonitoredEntry::MFP mfp = property.GetMFP();
  mfp.SetHost(host);
  property.SetMFP(mfp);
  entry->SetProperty(property);
  t.SetEntry(entry);
  t.Commit();
}

// A sender reaches the monitors whose host spells its address and those on host names (which
// only they can resolve), in id order, and follows the hosts as entries change and go.
TEST(MonitorManager, ASenderReachesItsHostsAndTheHostNames) {
  const std::int32_t entryMax = ConfigSnapshot::ENTRY_MAX;
  ConfigSnapshot::ENTRY_MAX = 8;
  MonitoredEntry::EntryManager entries;
  CountedManager monitors;
  Append(entries, {MakeProperty(u"10.0.0.2"), MakeProperty(u"printer.invalid"), MakeProperty(u"10.0.0.1"),
                   MakeProperty(u"10.0.0.3", false) /* no monitor */, MakeProperty(u"scanner.invalid")});
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.From("10.0.0.2"), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(monitors.From("10.0.0.1"), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(monitors.From("10.0.0.3"), (std::vector<int>{1, 4}));
  SetHost(entries, 2, u"10.0.0.4");
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.From("10.0.0.4"), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(monitors.From("10.0.0.1"), (std::vector<int>{1, 4}));
  {
    MonitoredEntry::Transaction t(entries);
    t.Erase(ID(1));
    t.Append(MakeProperty(u"10.0.0.1"));
    t.Commit();
  }
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.From("10.0.0.4"), (std::vector<int>{2, 4}));
  EXPECT_EQ(monitors.From("10.0.0.1"), (std::vector<int>{4, 5}));
  EXPECT_EQ(monitors.From("10.0.0.2"), (std::vector<int>{0, 4}));
  ConfigSnapshot::ENTRY_MAX = entryMax;
}

// A notice rereads only the entries that changed since their monitors last took them in; a
// monitor that did not take its entry in is asked again at the next notice, changed or not.
TEST(MonitorManager, RereadsTheChangedEntriesAndTheOnesNotTakenIn) {
  MonitoredEntry::EntryManager entries;
  CountedManager monitors;
  Append(entries, {MakeProperty(u"10.0.0.1"), MakeProperty(u"10.0.0.2"), MakeProperty(u"10.0.0.3")});
  monitors.OnEntriesChanged(entries);  // new monitors read their entries as they start
  EXPECT_EQ(monitors.Updates(), (std::vector<int>{0, 0, 0}));
  SetHost(entries, 1, u"10.0.0.4");
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.Updates(), (std::vector<int>{0, 1, 0}));
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.Updates(), (std::vector<int>{0, 1, 0}));

  monitors.SetTakesEntry(2, false);
  SetHost(entries, 2, u"10.0.0.5");
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.Updates(), (std::vector<int>{0, 1, 1}));
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.Updates(), (std::vector<int>{0, 1, 2}));
  monitors.SetTakesEntry(2, true);
  monitors.OnEntriesChanged(entries);
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.Updates(), (std::vector<int>{0, 1, 3}));
}

}  // namespace
}  // namespace Watchpost::Monitor::testing
