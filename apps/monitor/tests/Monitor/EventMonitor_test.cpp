#include <gtest/gtest.h>

#include "MonitorHost.h"
#include "devicesim/information_server.h"
#include "platform/text.h"

namespace Watchpost::Monitor::testing {
namespace {

using MonitoredEntry::EventLog;

class EventMonitorTest : public MonitorHost {
 protected:
  std::size_t LoggedCount(const ID& id) { return GetEntry(id).GetEventLogRef().GetEventList().size(); }
  std::size_t SignalsSent() {
    return GetDevice().Read([](const devicesim::DeviceState& s) { return s.informationServer.sentSignals.size(); });
  }
};

// The road of one device event: subscription, the device's signal, the fetch, the log, the notice.
TEST_F(EventMonitorTest, NewEntrySubscribesAndLogsTheSignalledItem) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  MonitoredEntry::WaitForEntryState(Entries(), id);
  ASSERT_TRUE(WaitForState(id, 1, 0));
  const auto subscriptions =
      GetDevice().Read([](const devicesim::DeviceState& s) { return s.informationServer.subscriptions; });
  ASSERT_EQ(subscriptions.size(), 1u);
  EXPECT_EQ(subscriptions[0].listenPort, TestReceiver().GetPort());
  // The first fetch of an empty feed stores nothing; then the item comes with its signal.
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
  presenter_.Answer({MachineEvent::IDOK, false});
  const std::string guid = devicesim::AddFeedItem(GetDevice(), kUser, "Scan to box", "Scan", "doc1");
  ASSERT_TRUE(Eventually([&] { return LoggedCount(id) == 1; }));
  EXPECT_EQ(SignalsSent(), 1u);
  const MonitoredEntry::Entry entry = GetEntry(id);
  const MonitoredEntry::Event& event = entry.GetEventLogRef().GetEventList()[0];
  const auto& item =
      GetDevice().Read([](const devicesim::DeviceState& s) { return s.informationServer.feeds.at(kUser); });
  EXPECT_EQ(event.GetProperty().GetInfo(), u"Scan to box");
  EXPECT_EQ(event.GetProperty().GetCategory(), u"Scan");
  EXPECT_EQ(event.GetProperty().GetDocID(), platform::Utf8ToWide(guid));
  ASSERT_TRUE(event.GetProperty().GetThumbNailURL().has_value());
  EXPECT_NE(event.GetProperty().GetThumbNailURL()->find(u"/thumbnail.jpg?doc=doc1"), std::u16string::npos);
  EXPECT_EQ(event.GetProperty().GetTime(), RSS::EventTime(item.back().pubDate));
  EXPECT_EQ(presenter_.WaitForShown(1), std::vector<int>{event.GetID().GetValue()});
  EXPECT_TRUE(Eventually([&] { return GetEntry(id).GetEventLogRef().GetEventList()[0].IsRead(); }));
  ASSERT_TRUE(entry.GetLatestRSSFeed().has_value());
  EXPECT_EQ(entry.GetLatestRSSFeed()->GetItemList().back().GetGuid(), guid);
}

}  // namespace
}  // namespace Watchpost::Monitor::testing
