#include <gtest/gtest.h>

#include "Monitor/EventMonitor.h"
#include "MonitorHost.h"
#include "System/ConfigSnapshot.h"
#include "devicesim/information_server.h"

namespace Watchpost::Monitor::testing {
namespace {

// Each test leaves a thread in one of the waits and stops the core (or the monitor) there; a wait
// that did not end would hang the test. Every stop ends with the unsubscribe request answered.
class StopDuringWaitsTest : public MonitorHost {
 protected:
  // `error`: the device refuses to end a subscription it does not have.
  void ExpectUnsubscribedOnStop(const ID& id, std::int32_t error = 0) {
    StopCore();
    EXPECT_EQ(Count(kUnsubscribePath), 1u);
    EXPECT_EQ(GetEntry(id).GetProperty().GetSubscribeState(), 2);
    EXPECT_EQ(GetEntry(id).GetProperty().GetCommunicationError(), error);
  }
};

TEST_F(StopDuringWaitsTest, ThePause) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
  ExpectUnsubscribedOnStop(id);
}

TEST_F(StopDuringWaitsTest, TheWaitForAFeedURL) {
  Faults().Set(kSubscribePath, devicesim::Fault::WithStatus(503));
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 2, 1));
  // Never subscribed: the unsubscribe request is still sent.
  ExpectUnsubscribedOnStop(id, 1);
  EXPECT_EQ(Count(kFeedPath), 0u);
}

TEST_F(StopDuringWaitsTest, AFetchInProgressEndsBeforeTheUnsubscribe) {
  StartCore();
  const ID id = AddEntry(Property(u"127.0.0.1", HttpPort()));
  ASSERT_TRUE(WaitForState(id, 1, 0));
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
  Faults().Set(kFeedPath, devicesim::Fault::Delay(std::chrono::milliseconds(200)));
  devicesim::AddFeedItem(GetDevice(), kUser, "Late", "Scan", "");
  ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 2; }));
  ExpectUnsubscribedOnStop(id);
  const auto requests = Log().Entries();
  EXPECT_EQ(requests.back().path, kUnsubscribePath);
}

TEST_F(StopDuringWaitsTest, APushOntoTheFullQueue) {
  for (const char* title : {"one", "two", "three"}) devicesim::AddFeedItem(GetDevice(), kUser, title, "Scan", "");
  MonitoredEntry::EntryManager entries;
  ID id;
  {
    MonitoredEntry::Transaction transaction(entries);
    id = transaction.Append(Property(u"127.0.0.1", HttpPort()));
    transaction.Commit();
  }
  MachineEvent::DetectedEventQueue queue(1);
  {
    EventMonitor monitor(id, entries, queue);
    monitor.start();
    ASSERT_TRUE(Eventually([&] { return Count(kFeedPath) == 1; }));
    // The first event fills the queue; the monitor then waits to push the second.
    ASSERT_TRUE(Eventually([&] { return !queue.try_push(nullptr); }));
    monitor.stop();
    monitor.rethrow();
  }
  EXPECT_EQ(Count(kUnsubscribePath), 1u);
  // The feed was not published whole, so it is not stored.
  MonitoredEntry::EntryLock lock(entries);
  EXPECT_FALSE(entries.GetEntryDB().GetEntry(id).GetLatestRSSFeed().has_value());
}

}  // namespace
}  // namespace Watchpost::Monitor::testing
