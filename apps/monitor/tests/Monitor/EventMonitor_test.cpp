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
  const auto sent = GetDevice().Read([](const devicesim::DeviceState& s) { return s.informationServer.sentSignals; });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].peer, "127.0.0.1");
  EXPECT_EQ(sent[0].listenPort, TestReceiver().GetPort());
  EXPECT_EQ(sent[0].error, "");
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

// A signal that comes while a fetch runs is kept: one more fetch follows at once.
TEST_F(EventMonitorTest, ASignalDuringAFetchAsksForTheNextFetch) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
  Faults().Set(kFeedPath, devicesim::Fault::Delay(std::chrono::milliseconds(200)));
  devicesim::AddFeedItem(GetDevice(), kUser, "First", "Scan", "");
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 2; }));  // arrived, answer delayed
  devicesim::AddFeedItem(GetDevice(), kUser, "Second", "Scan", "");
  EXPECT_TRUE(Eventually([&] { return Count(kFeedPath) == 3; }));
  EXPECT_TRUE(Eventually([&] { return LoggedCount(id) == 2; }));
}

// A fetch that fails halfway (the device closes the reply after its headers) marks the entry; the
// next signal's fetch from the same device succeeds, clears the mark and logs what was missed.
TEST_F(EventMonitorTest, AFetchAfterAFailedOneSucceeds) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
  Faults().Set(kFeedPath, devicesim::Fault::Do(devicesim::FaultAction::Close));
  devicesim::AddFeedItem(GetDevice(), kUser, "First", "Scan", "");
  ASSERT_TRUE(WaitForState(id, 1, 1));
  EXPECT_EQ(LoggedCount(id), 0u);
  Faults().Clear(kFeedPath);
  devicesim::AddFeedItem(GetDevice(), kUser, "Second", "Scan", "");
  EXPECT_TRUE(WaitForState(id, 1, 0));
  EXPECT_TRUE(Eventually([&] { return LoggedCount(id) == 2; }));
}

// Two entries whose host texts name one device both wake on its signal; an entry whose host does
// not resolve matches no signal and stops nobody's.
TEST_F(EventMonitorTest, OneSignalWakesEveryEntryOfItsDevice) {
  StartCore();
  // First in id order, so its monitor is asked first.
  const ID unresolved = AddEntry(Property(u"no-such-host.invalid", HttpPort()));
  const ID byAddress = AddEntry(Property(u"127.0.0.1", HttpPort()));
  const ID byName = AddEntry(Property(u"localhost", HttpPort()));
  ASSERT_TRUE(WaitForState(byAddress, 1, 0));
  ASSERT_TRUE(WaitForState(byName, 1, 0));
  ASSERT_TRUE(WaitForState(unresolved, 2, 1));
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 2; }));
  // Both subscriptions come from 127.0.0.1 for alice, so the device keeps one and sends once.
  devicesim::AddFeedItem(GetDevice(), kUser, "Scan to box", "Scan", "");
  EXPECT_TRUE(Eventually([&] { return LoggedCount(byAddress) == 1 && LoggedCount(byName) == 1; }));
  EXPECT_EQ(SignalsSent(), 1u);
  devicesim::AddFeedItem(GetDevice(), kUser, "Fax received", "Fax", "");
  EXPECT_TRUE(Eventually([&] { return LoggedCount(byAddress) == 2 && LoggedCount(byName) == 2; }));
  EXPECT_EQ(LoggedCount(unresolved), 0u);
}

}  // namespace
}  // namespace Watchpost::Monitor::testing
