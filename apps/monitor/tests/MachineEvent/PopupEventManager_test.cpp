/*
 * Checks how PopupEventManager turns pairs of entry and event id into notices, shown one after
 * another with a pause between them. RecordingPresenter blocks the popup thread inside Show until
 * the test answers, so a test can pile up pairs while a notice is on screen. The manual clock lets
 * the tests read the pauses as exact amounts of clock time.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <utility>
#include <mutex>

#include "HookedClock.h"
#include "MachineEvent/PopupEventManager.h"
#include "RecordingPresenter.h"
#include "TestEntries.h"

namespace Watchpost::MachineEvent {
namespace {

using testing::HookedClock;
using testing::RecordingPresenter;

using MonitoredEntry::EntryManager;
using MonitoredEntry::testing::MakeEvent;
using MonitoredEntry::testing::MakeProperty;

// Entry 0 has notices on and entry 1 has them off. Both hold events 0 to 3, named e0 to e3, so an
// id in a test tells which event is meant.
class PopupEventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MonitoredEntry::Transaction t(entries_);
    t.Append(MakeProperty(u"a"));
    MonitoredEntry::EntryProperty quiet = MakeProperty(u"b");
    MonitoredEntry::Config config = quiet.GetConfig();
    config.Notice = false;
    quiet.SetConfig(config);
    t.Append(quiet);
    for (int entry : {0, 1}) {
      MonitoredEntry::EntryPtr copy = entries_.GetEntryDB().GetEntryCopy(ID(entry));
      auto log = copy->GetEventLog();
      for (const char16_t* info : {u"e0", u"e1", u"e2", u"e3"}) log->Append(MakeEvent(info));
      copy->SetEventLog(log);
      t.SetEntry(copy);
    }
    t.Commit();
  }
  bool IsRead(int entry, int event) {
    const MonitoredEntry::EntryLock lock(entries_);
    return entries_.GetEntryDB().GetEntry(ID(entry)).GetEventLogRef().GetEvent(ID(event)).IsRead();
  }

  EntryManager entries_;
  RecordingPresenter presenter_;
  platform::ManualClock clock_;
};

TEST_F(PopupEventManagerTest, OneAtATimeOldestFirstWithAPause) {
  PopupEventManager manager(entries_, presenter_, clock_);
  manager.Notify(ID(0), ID(0));  // before start: dropped
  manager.start();
  const auto start = clock_.Now();
  manager.Notify(ID(1), ID(0));  // Notice off: logged, never shown
  manager.Notify(ID(0), ID(1));
  manager.Notify(ID(0), ID(2));
  manager.Notify(ID(0), ID(9));  // trimmed or unknown: skipped without a pause
  manager.Notify(ID(0), ID(3));
  EXPECT_EQ(presenter_.WaitForShown(1), (std::vector<int>{1}));
  presenter_.Answer({IDOK, false});
  EXPECT_EQ(presenter_.WaitForShown(2), (std::vector<int>{1, 2}));
  // Exactly one pause, the one after event 1: the pair of entry 1 was passed over without adding
  // to the time.
  EXPECT_EQ(clock_.Now() - start, std::chrono::milliseconds(1000));
  presenter_.Answer({0, false});  // closed: stays unread
  EXPECT_EQ(presenter_.WaitForShown(3), (std::vector<int>{1, 2, 3}));
  // Event 2 adds the second 1000 ms; a pause for the unknown event 9 would have made it 3000.
  EXPECT_EQ(clock_.Now() - start, std::chrono::milliseconds(2000));
  // Event 3 is on screen by now, so the answers for 1 and 2 have both been dealt with.
  EXPECT_TRUE(IsRead(0, 1));
  EXPECT_FALSE(IsRead(0, 2));
  // Stopping closes the notice on screen and ends the thread; later pairs are ignored.
  manager.stop();
  manager.Notify(ID(0), ID(0));
  manager.rethrow();
  EXPECT_EQ(presenter_.WaitForShown(3).size(), 3u);
}

TEST_F(PopupEventManagerTest, OpeningTheLogDropsTheWaitingNotices) {
  HookedClock clock;
  PopupEventManager manager(entries_, presenter_, clock);
  // Runs on the popup thread in the pause after the first notice, when the waiting pairs are
  // already dropped. Sent from the test thread, this pair could arrive too early and be dropped
  // with them. The hook is set before start because the popup thread reads it without a lock.
  clock.onPause = [&] { manager.Notify(ID(0), ID(3)); };
  manager.start();
  manager.Notify(ID(0), ID(0));
  presenter_.WaitForShown(1);
  manager.Notify(ID(0), ID(1));
  manager.Notify(ID(0), ID(2));
  // The second field asks for the log: the pairs for events 1 and 2 disappear, and only event 3
  // from the hook is shown.
  presenter_.Answer({0, true});
  // Scripted ahead for event 3, whose Show then returns without blocking.
  presenter_.Answer({IDOK, false});
  EXPECT_EQ(presenter_.WaitForShown(2), (std::vector<int>{0, 3}));
  manager.stop();
  EXPECT_FALSE(IsRead(0, 0));
}

TEST_F(PopupEventManagerTest, KeepsOnlyTheNewestPendingPairs) {
  // With room for two, events 1, 2 and 3 compete while event 0 is on screen, and the oldest, 1,
  // gives way.
  ConfigSnapshot::DETECTED_EVENT_QUEUE_SIZE = 2;
  PopupEventManager manager(entries_, presenter_, clock_);
  manager.start();
  manager.Notify(ID(0), ID(0));
  // Event 0 must have left the pending pairs before the others come, or it would count towards the
  // limit.
  presenter_.WaitForShown(1);
  manager.Notify(ID(0), ID(1));
  manager.Notify(ID(0), ID(2));
  manager.Notify(ID(0), ID(3));
  presenter_.Answer({IDOK, false});
  presenter_.Answer({IDOK, false});
  EXPECT_EQ(presenter_.WaitForShown(3), (std::vector<int>{0, 2, 3}));
  manager.stop();
  // The setting is shared by the whole process, so later tests need the usual size back.
  ConfigSnapshot::DETECTED_EVENT_QUEUE_SIZE = 50;
}

}  // namespace
}  // namespace Watchpost::MachineEvent
