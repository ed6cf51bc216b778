/*
 * Runs the whole core against the simulated device and checks when it subscribes, renews,
 * unsubscribes and fetches the feed. A test adds or changes an entry through the host, the core
 * acts on it in its own threads, and the result is read from two places: the device's request log
 * and the state kept in the entry. Since the core works in the background, an expected request is
 * polled for, and exact counts are compared once a state or an event has been reached. Request
 * counts add up over a test, so each expected number includes the earlier steps. Intervals and
 * faults are set before StartCore where the first requests depend on them.
 */
#include <gtest/gtest.h>

#include "MonitorHost.h"
#include "System/ConfigSnapshot.h"
#include "devicesim/information_server.h"

namespace Watchpost::Monitor::testing {
namespace {

class SubscriberTest : public MonitorHost {
 protected:
  std::size_t LoggedCount(const ID& id) { return GetEntry(id).GetEventLogRef().GetEventList().size(); }
  // Adds an item and waits until the entry has logged `count` events.
  bool RoundTrip(const ID& id, std::size_t count) {
    // A title of its own: the log drops an event equal to a logged one.
    devicesim::AddFeedItem(GetDevice(), kUser, "Fax " + std::to_string(count), "Fax", "");
    // The count is the log's total, not the number of new events: a test passes 1 for its first
    // trip and 2 for its second.
    return Eventually([&] { return LoggedCount(id) == count; });
  }
  // Switches monitoring as the entry dialogs do, and waits as they do.
  void SetMonitoring(const ID& id, bool on) {
    ChangeEntry(id, [&](MonitoredEntry::EntryProperty& property) {
      property.SetMonitoring(on);
      // A state of 1 left from the earlier subscription would end the wait below at once, before
      // the core had acted on the switch.
      property.SetSubscribeState(0);
    });
    MonitoredEntry::WaitForEntryState(Entries(), id);
  }
};

TEST_F(SubscriberTest, DeviceDownAtStartRetriesAndTheFetchWaitsUntilItAnswers) {
  ConfigSnapshot::RETRY_SUBSCRIBE_INTERVAL_MS = 20;
  Faults().Set(kSubscribePath, devicesim::Fault::WithStatus(503));
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 2, 1));
  // Retries go on every 20 ms, so the test asks for at least three requests; an exact number could
  // be overtaken between two polls.
  ASSERT_TRUE(Eventually([&] { return Count(kSubscribePath) >= 3; }));
  // The fetching side has nothing to ask for until a subscription has succeeded.
  EXPECT_EQ(Count(kFeedPath), 0u);
  Faults().Clear(kSubscribePath);
  ASSERT_TRUE(WaitForState(id, 1, 0));
  EXPECT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
}

TEST_F(SubscriberTest, AWorkingSubscriptionIsRenewedEveryInterval) {
  ConfigSnapshot::SUBSCRIBE_INTERVAL_MS = 20;
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  // Four requests are the first subscription and three renewals.
  ASSERT_TRUE(Eventually([&] { return Count(kSubscribePath) >= 4; }));
  EXPECT_TRUE(WaitForState(id, 1, 0));
  EXPECT_EQ(Count(kUnsubscribePath), 0u);
}

TEST_F(SubscriberTest, ADeviceOrUserChangeSubscribesAgainAtOnceAnIntervalChangeSendsNothing) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
  ASSERT_EQ(Count(kSubscribePath), 1u);

  ChangeEntry(id, [](MonitoredEntry::EntryProperty& property) {
    MonitoredEntry::Config config = property.GetConfig();
    config.Interval = 1800000;
    property.SetConfig(config);
  });
  // The round trip gives the core time to act on the changed interval, so a needless subscription
  // would show in the count below.
  ASSERT_TRUE(RoundTrip(id, 1));
  EXPECT_EQ(Count(kSubscribePath), 1u);

  ChangeEntry(id, [](MonitoredEntry::EntryProperty& property) {
    MonitoredEntry::MFP device = property.GetMFP();
    // The entry is made with ssl off, so another HTTPS port changes the device settings while the
    // simulator is still reached over HTTP.
    device.SetHTTPS(*device.GetHTTPS() + 1);
    property.SetMFP(device);
  });
  EXPECT_TRUE(Eventually([&] { return Count(kSubscribePath) == 2; }));

  // A wrong password: the device refuses, the entry says so, and the right one subscribes again.
  ChangeEntry(id, [](MonitoredEntry::EntryProperty& property) {
    MonitoredEntry::User user = property.GetUser();
    user.SetPassword(MonitoredEntry::Password(u"wrong"));
    property.SetUser(user);
  });
  ASSERT_TRUE(WaitForState(id, 2, 1));
  ChangeEntry(id, [](MonitoredEntry::EntryProperty& property) {
    MonitoredEntry::User user = property.GetUser();
    user.SetPassword(MonitoredEntry::Password(u"pw-alice"));
    property.SetUser(user);
  });
  ASSERT_TRUE(WaitForState(id, 1, 0));
  // One at the start, one for the port, one refused and one with the right password. A retry of
  // the refused one would make it five.
  EXPECT_EQ(Count(kSubscribePath), 4u);
  EXPECT_TRUE(RoundTrip(id, 2));
}

TEST_F(SubscriberTest, MonitoringOffUnsubscribesAndPausesOnAgainResumes) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  ASSERT_TRUE(RoundTrip(id, 1));

  SetMonitoring(id, false);
  EXPECT_TRUE(WaitForState(id, 2, 0));
  EXPECT_EQ(Count(kUnsubscribePath), 1u);
  const auto subscriptions =
      GetDevice().Read([](const devicesim::DeviceState& s) { return s.informationServer.subscriptions.size(); });
  EXPECT_EQ(subscriptions, 0u);
  // Taken while monitoring is off, so that the fetch after switching on again shows as exactly one
  // more.
  const std::size_t fetches = Count(kFeedPath);

  SetMonitoring(id, true);
  EXPECT_TRUE(WaitForState(id, 1, 0));
  // Resumed: the host change rule does not apply, so the wake comes from monitoring on.
  EXPECT_TRUE(Eventually([&] { return Count(kFeedPath) == fetches + 1; }));
  EXPECT_TRUE(RoundTrip(id, 2));
}

TEST_F(SubscriberTest, ARemovedEntryIsUnsubscribedAndItsMonitorsEnd) {
  // With so short an interval, a machine monitor that outlived its entry would soon add a request
  // to the log.
  ConfigSnapshot::MACHINE_MONITOR_INTERVAL_MS = 10;
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  {
    MonitoredEntry::Transaction transaction(Entries());
    ASSERT_TRUE(transaction.Erase(id));
    transaction.Commit();
  }
  ASSERT_TRUE(Eventually([&] { return Count(kUnsubscribePath) == 1; }));
  // The monitors are gone: no further request reaches the device.
  const std::size_t requests = Log().Size();
  devicesim::AddFeedItem(GetDevice(), kUser, "Fax received", "Fax", "");
  StopCore();
  // Neither the new item nor the stop adds a request: the subscription has already been ended and
  // is not ended a second time.
  EXPECT_EQ(Log().Size(), requests);
}

TEST_F(SubscriberTest, ARestartReportsOnlyTheItemsAfterTheStoredFeed) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  ASSERT_TRUE(RoundTrip(id, 1));
  // Stopped first, so that no monitor writes to the entry while its log is replaced. The stopped
  // core still holds its entries.
  StopCore();
  // An empty log: an item reported again would show in it.
  ChangeEntry(id, [](MonitoredEntry::EntryProperty&) {});
  {
    MonitoredEntry::Transaction transaction(Entries());
    MonitoredEntry::EntryPtr entry = Entries().GetEntryDB().GetEntryCopy(id);
    // The copy keeps the stored feed, which is what the restarted core compares the device's items
    // with.
    entry->SetEventLog(std::make_shared<MonitoredEntry::EventLog>(25));
    transaction.SetEntry(entry);
    transaction.Commit();
  }
  devicesim::AddFeedItem(GetDevice(), kUser, "After", "Scan", "");
  RestartCore();
  // One event means that "After" alone was reported; without the stored feed "Fax 1" would come
  // again and make two.
  ASSERT_TRUE(Eventually([&] { return LoggedCount(id) == 1; }));
  // The feed is stored after its events are published, so it gets a wait of its own. It then holds
  // "Fax 1" and "After".
  ASSERT_TRUE(Eventually([&] { return GetEntry(id).GetLatestRSSFeed()->GetItemList().size() == 2; }));
  EXPECT_EQ(GetEntry(id).GetEventLogRef().GetEventList()[0].GetProperty().GetInfo(), u"After");
}

}  // namespace
}  // namespace Watchpost::Monitor::testing
