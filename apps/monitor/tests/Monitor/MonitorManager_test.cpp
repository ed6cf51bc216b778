#include <gtest/gtest.h>

#include <vector>

#include <boost/make_shared.hpp>

#include "Monitor/MonitorManager.h"
#include "System/ConfigSnapshot.h"
#include "TestEntries.h"

namespace Watchpost::Monitor::testing {
namespace {

using MonitoredEntry::testing::MakeProperty;

struct CountedMonitor {
  explicit CountedMonitor(const ID& id) : id(id) {}
  bool Update() { return true; }
  void start() {}
  ID id;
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

 protected:
  MonitorPtr CreateMonitor(const ID& id, MonitoredEntry::EntryManager&) override {
    return boost::make_shared<CountedMonitor>(id);
  }
};

// A sender reaches the monitors whose host spells its address and those on host names (which
// only they can resolve), in id order, and follows the hosts as entries change and go.
TEST(MonitorManager, ASenderReachesItsHostsAndTheHostNames) {
  const std::int32_t entryMax = ConfigSnapshot::ENTRY_MAX;
  ConfigSnapshot::ENTRY_MAX = 8;
  MonitoredEntry::EntryManager entries;
  CountedManager monitors;
  {
    MonitoredEntry::Transaction t(entries);
    t.Append(MakeProperty(u"10.0.0.2"));
    t.Append(MakeProperty(u"printer.invalid"));
    t.Append(MakeProperty(u"10.0.0.1"));
    t.Append(MakeProperty(u"10.0.0.3", false));  // no monitor
    t.Append(MakeProperty(u"scanner.invalid"));
    t.Commit();
  }
  monitors.OnEntriesChanged(entries);
  EXPECT_EQ(monitors.From("10.0.0.2"), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(monitors.From("10.0.0.1"), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(monitors.From("10.0.0.3"), (std::vector<int>{1, 4}));
  {
    MonitoredEntry::Transaction t(entries);
    MonitoredEntry::EntryPtr entry = entries.GetEntryDB().GetEntryCopy(ID(2));
    MonitoredEntry::EntryProperty property = entry->GetProperty();
    MonitoredEntry::MFP mfp = property.GetMFP();
    mfp.SetHost(u"10.0.0.4");
    property.SetMFP(mfp);
    entry->SetProperty(property);
    t.SetEntry(entry);
    t.Commit();
  }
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

}  // namespace
}  // namespace Watchpost::Monitor::testing
