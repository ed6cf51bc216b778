/*
 * Feeds a DetectedEventManager from a queue the tests fill by hand and checks the logs of a real
 * entry manager behind it. Recorder listens on two sides: the manager tells it pairs of entry and
 * event id, and the entry manager tells it that entries changed. Events pushed before start are
 * waiting together when the manager begins, which is how the tests get several into one batch.
 * Waiting is done on condition variables without a time limit, so an event that never arrives
 * shows up as a hanging test. The last test needs none of this and only checks how an RSS item
 * becomes an event.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "MachineEvent/DetectedEventManager.h"
#include "TestEntries.h"

namespace Watchpost::MachineEvent {
namespace {

using MonitoredEntry::EntryManager;
using MonitoredEntry::testing::MakeEvent;
using MonitoredEntry::testing::MakeProperty;

// Records the pairs it is told and, at each change notice of the entry manager, how many events
// its entries had logged by then.
class Recorder : public NotifiableEventManager, public MonitoredEntry::Observer {
 public:
  void Notify(const ID& entryID, const ID& eventID) override {
    std::lock_guard lock(mutex_);
    pairs_.emplace_back(entryID.GetValue(), eventID.GetValue());
    changed_.notify_all();
  }
  void OnEntriesChanged(EntryManager& entries) override {
    std::size_t logged = 0;
    {
      // The entry lock ends with this block, before mutex_ is taken, so this thread never holds
      // both and cannot deadlock with a waiting test.
      const MonitoredEntry::EntryLock entryLock(entries);
      for (int id = 0; id < 3; ++id) {
        if (entries.GetEntryDB().Exists(ID(id)))
          logged += entries.GetEntryDB().GetEntry(ID(id)).GetEventLogRef().GetEventList().size();
      }
    }
    std::lock_guard lock(mutex_);
    loggedAtChange_.push_back(logged);
    changed_.notify_all();
  }
  std::vector<std::pair<int, int>> WaitForPairs(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pairs_.size() >= n; });
    return pairs_;
  }
  // The counts seen at each notice, once a notice has seen `logged` events.
  std::vector<std::size_t> WaitForLoggedAtChange(std::size_t logged) {
    std::unique_lock lock(mutex_);
    // Only the newest count is compared. With `logged` 0 the first notice is enough, whatever it
    // saw.
    changed_.wait(lock, [&] { return !loggedAtChange_.empty() && loggedAtChange_.back() >= logged; });
    return loggedAtChange_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<int, int>> pairs_;
  std::vector<std::size_t> loggedAtChange_;
};

class DetectedEventManagerTest : public ::testing::Test {
 protected:
  // The entries get ids 0, 1 and 2 in order of appending, and the tests use those numbers
  // directly.
  void SetUp() override {
    MonitoredEntry::Transaction t(entries_);
    t.Append(MakeProperty(u"a"));
    t.Append(MakeProperty(u"b"));
    t.Append(MakeProperty(u"c"));
    t.Commit();
  }
  void Push(int entry, const std::u16string& info, const char* time = "Tue, 10 Jun 2008 04:00:00 GMT") {
    queue_.push(std::make_shared<const DetectedEvent>(DetectedEvent{ID(entry), MakeEvent(info, time)}));
  }
  std::size_t Logged(int entry) {
    const MonitoredEntry::EntryLock lock(entries_);
    return entries_.GetEntryDB().GetEntry(ID(entry)).GetEventLogRef().GetEventList().size();
  }

  EntryManager entries_;
  DetectedEventQueue queue_{50};
  Recorder recorder_;
};

TEST_F(DetectedEventManagerTest, OneBatchOneTransactionNoticesInOrder) {
  entries_.AddObserver(&recorder_);
  // Puts one notice on record before anything is pushed, so the later check also covers the state
  // before the batch.
  recorder_.WaitForLoggedAtChange(0);
  Push(0, u"x");
  Push(1, u"y");
  Push(0, u"z");
  DetectedEventManager manager(entries_, queue_, std::chrono::milliseconds(50));
  manager.Connect(&recorder_);
  manager.start();
  // Event ids count from 0 within each entry: x is event 0 and z event 1 of entry 0, while y is
  // event 0 of entry 1. The pairs keep the order of the pushes, not grouped by entry.
  EXPECT_EQ(recorder_.WaitForPairs(3), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}}));
  manager.stop();
  // Notices coalesce, so their number proves nothing; no observer may see a part of the batch.
  for (const std::size_t logged : recorder_.WaitForLoggedAtChange(3)) EXPECT_TRUE(logged == 0 || logged == 3) << logged;
  // recorder_ is declared after entries_ and so destroyed first; left registered, it would be a
  // dangling pointer in the entry manager.
  entries_.RemoveObserver(&recorder_);
  EXPECT_EQ(Logged(0), 2u);
  manager.rethrow();
}

TEST_F(DetectedEventManagerTest, StaleAndFailingEventsAreDroppedAlone) {
  {
    MonitoredEntry::Transaction t(entries_);
    // The log is changed through copies: entry copy, log, append, then both set back. Without
    // SetLog and SetEntry steps like these the append would not be part of the transaction.
    MonitoredEntry::EntryPtr copy = entries_.GetEntryDB().GetEntryCopy(ID(0));
    auto log = copy->GetEventLog();
    log->Append(MakeEvent(u"old"));
    copy->SetEventLog(log);
    t.SetEntry(copy);
    entries_.GetEntryDB().Erase(ID(2));
    t.Commit();
  }
  Push(2, u"gone");                               // entry removed
  Push(0, u"old");                                // already logged
  Push(0, u"old", "Tue, 10 Jun 2008 04:00 GMT");  // time does not compare with the logged one
  Push(1, u"twice");                              // logged ...
  Push(1, u"twice");                              // ... and repeated in the same batch
  Push(0, u"new");
  DetectedEventManager manager(entries_, queue_, std::chrono::milliseconds(50));
  manager.Connect(&recorder_);
  manager.start();
  // Six events give two pairs. The first "twice" becomes event 0 of entry 1, and "new" becomes
  // event 1 of entry 0 because "old" already holds 0. The dropped events use up no id.
  EXPECT_EQ(recorder_.WaitForPairs(2), (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
  // The manager still serves the queue.
  Push(1, u"later");
  EXPECT_EQ(recorder_.WaitForPairs(3).back(), (std::pair<int, int>{1, 1}));
  manager.Disconnect();
  // Pushed with no target connected and directly before stop, so the count of 3 below (twice,
  // later, unheard) also shows that stop does not lose what is still queued.
  Push(1, u"unheard");
  manager.stop();
  EXPECT_EQ(Logged(1), 3u) << "logged without a target";
  // Three pairs are already there, so this returns at once; the exact size shows that "unheard"
  // was not told.
  EXPECT_EQ(recorder_.WaitForPairs(3).size(), 3u);
  manager.rethrow();
}

TEST(MakeDetectedEvent, TakesTheItemsFields) {
  const RSS::Item withLink("Title", "http://host/thumb", "Scan", "doc-1", "Tue, 10 Jun 2008 04:00:00 GMT");
  const DetectedEventPtr event = MakeDetectedEvent(ID(4), withLink);
  EXPECT_EQ(event->entryID, ID(4));
  EXPECT_EQ(event->property.GetInfo(), u"Title");
  EXPECT_EQ(event->property.GetCategory(), u"Scan");
  EXPECT_EQ(event->property.GetThumbNailURL(), u"http://host/thumb");
  EXPECT_EQ(event->property.GetDocID(), u"doc-1");
  const RSS::Item withoutLink("Title", "", "Scan", "doc-1", "Tue, 10 Jun 2008 04:00:00 GMT");
  // An empty link takes away the document id as well as the thumbnail, although the item still
  // carries "doc-1".
  EXPECT_FALSE(MakeDetectedEvent(ID(4), withoutLink)->property.GetDocID());
  EXPECT_FALSE(MakeDetectedEvent(ID(4), withoutLink)->property.GetThumbNailURL());
}

}  // namespace
}  // namespace Watchpost::MachineEvent
