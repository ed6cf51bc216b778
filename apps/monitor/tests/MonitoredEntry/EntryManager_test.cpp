/*
 * Checks the entry table under transactions, the notices that follow commits, and the polling wait
 * for an entry's state. Changes go through a Transaction, which undoes them at the end of its
 * scope unless Commit was called; the tests then look at the table through the manager. Observers
 * are called on the manager's notify thread, so the test observers guard their counters with a
 * mutex and the tests wait on a condition variable with a time limit. Limits come from
 * process-wide settings, which a test sets before the step that depends on them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "MonitoredEntry/EntryManager.h"
#include "TestEntries.h"

namespace Watchpost::MonitoredEntry {
namespace {

using testing::MakeProperty;

// How long a test waits for the manager's notify thread before it fails instead of hanging.
constexpr std::chrono::seconds kNoticeLimit{30};

TEST(Transaction, IdsRollbackAndLimits) {
  EntryManager manager;
  {
    Transaction t(manager);
    EXPECT_EQ(t.Append(MakeProperty(u"a")).GetValue(), 0);
    EXPECT_EQ(t.Append(MakeProperty(u"b")).GetValue(), 1);
    t.Commit();
  }
  {
    Transaction t(manager);
    EXPECT_EQ(t.Append(MakeProperty(u"c")).GetValue(), 2);
    EXPECT_TRUE(t.Erase(ID(0)));
  }  // rolled back: entry 0 back, id 2 given again
  // This transaction stays open for the rest of the test, so the later steps see each other's
  // changes in the table.
  Transaction t(manager);
  EXPECT_TRUE(manager.GetEntryDB().Exists(ID(0)));
  EXPECT_EQ(t.Append(MakeProperty(u"c")).GetValue(), 2);
  // At ENTRY_MAX the limit is tested before duplicates.
  EXPECT_THROW(t.Append(MakeProperty(u"a")), OverLimitEntryCount);
  // Makes room again, so that the next refusal comes from the duplicate host and not from the
  // limit.
  EXPECT_TRUE(t.Erase(ID(2)));
  // Hosts compare case-sensitively; a duplicate host is refused whether monitored or not.
  EXPECT_THROW(t.Append(MakeProperty(u"a", false)), DuplicateEntry);
  // The id of the erased entry is not given again, and the refused appends used none up: 2 is
  // followed by 3.
  EXPECT_EQ(t.Append(MakeProperty(u"A")).GetValue(), 3);
  EntryProperty bad = MakeProperty(u"z");
  bad.SetMFP(MFP(std::nullopt, u"-bad", 80, 443, false));
  // The erase frees a place within the same expression, so the bad host is what gets refused. If
  // the erase failed, ID() would throw nothing and the test would fail.
  EXPECT_THROW(t.Erase(ID(3)) ? t.Append(bad) : ID(), InvalidEntry);
  t.Commit();
}

TEST(EntryDB, FindsEveryEntryAcrossTheIdWrap) {
  ConfigSnapshot::ENTRY_MAX = 3;
  EntryManager manager;
  EntryDB& table = manager.GetEntryDB();
  // An empty table whose next id is the last but one, so that three appends cross the wrap.
  table.Restore(ID(INT32_MAX - 1), {});
  Transaction t(manager);
  for (const char16_t* host : {u"a", u"b", u"c"}) t.Append(MakeProperty(host));
  // Ids INT32_MAX - 1, INT32_MAX, then 0, which goes first.
  const std::vector<EntryPtr>& list = table.GetEntryList();
  ASSERT_EQ(list.size(), 3u);
  for (const EntryPtr& entry : list) {
    // Compares addresses: the lookup must give the very object in the list, not an equal copy.
    EXPECT_EQ(&table.GetEntry(entry->GetID()), entry.get());
    EXPECT_EQ(table.GetEntryShared(entry->GetID()), entry);
  }
  EXPECT_EQ(list.front()->GetID(), ID(0));
  // One id in the gap after 0, one negative and one just below the oldest: each lies next to the
  // ids in use or outside their range.
  for (const ID missing : {ID(1), ID(-1), ID(INT32_MAX - 2)}) {
    EXPECT_FALSE(table.Exists(missing));
    EXPECT_EQ(table.GetEntryShared(missing), nullptr);
    EXPECT_THROW(table.GetEntry(missing), MissingEntry);
  }
  // Erases the newest id before the wrap; its neighbours on both sides must still be found.
  EXPECT_TRUE(t.Erase(ID(INT32_MAX)));
  EXPECT_FALSE(table.Exists(ID(INT32_MAX)));
  EXPECT_TRUE(table.Exists(ID(INT32_MAX - 1)) && table.Exists(ID(0)));
}

TEST(Transaction, SetEntryRefusesTwoMonitoredOnOneHost) {
  EntryManager manager;
  Transaction t(manager);
  t.Append(MakeProperty(u"a"));
  t.Append(MakeProperty(u"b"));
  // Edits are made on a copy and reach the table through SetEntry, so a refused change leaves the
  // stored entry as it was.
  EntryPtr copy = manager.GetEntryDB().GetEntryCopy(ID(1));
  EntryProperty property = copy->GetProperty();
  property.SetMFP(MFP(std::nullopt, u"a", 80, 443, false));
  copy->SetProperty(property);
  EXPECT_THROW(t.SetEntry(copy), DuplicateEntry);
  EXPECT_EQ(manager.GetEntryDB().GetEntry(ID(1)).GetProperty().GetMFP().GetHost(), u"b");
  // Unlike Append, SetEntry lets an unmonitored entry share the host of a monitored one.
  property.SetMonitoring(false);
  copy->SetProperty(property);
  t.SetEntry(copy);
  EXPECT_EQ(manager.GetEntryDB().GetEntry(ID(1)).GetProperty().GetMFP().GetHost(), u"a");

  // The validity test comes before the lookup.
  EntryProperty invalid = MakeProperty(u"x");
  invalid.SetConfig(Config{});
  // Id 9 is not in the table and its settings are invalid, so the exception tells which test ran
  // first.
  EXPECT_THROW(manager.GetEntryDB().SetEntry(std::make_shared<Entry>(ID(9), invalid)), InvalidEntry);
  EXPECT_THROW(manager.GetEntryDB().SetEntry(std::make_shared<Entry>(ID(9), MakeProperty(u"x"))), MissingEntry);
}

// The duplicate test of SetEntry is a lookup kept with the table: it must follow rollbacks,
// erasures, the monitoring flag and a loaded table, which nothing checked.
TEST(Transaction, SetEntryDuplicateTestFollowsTheTable) {
  EntryManager manager;
  EntryDB& table = manager.GetEntryDB();
  // Builds a changed copy of an entry as it is in the table now; nothing is stored until the copy
  // is passed to SetEntry.
  const auto moved = [&](ID id, const std::u16string& host, bool monitoring) {
    EntryPtr copy = table.GetEntryCopy(id);
    EntryProperty property = copy->GetProperty();
    property.SetMFP(MFP(std::nullopt, host, 80, 443, false));
    property.SetMonitoring(monitoring);
    copy->SetProperty(property);
    return copy;
  };
  {
    Transaction t(manager);
    t.Append(MakeProperty(u"a"));
    t.Append(MakeProperty(u"b", false));
    t.Commit();
  }
  {
    Transaction t(manager);
    // Accepted because entry 0 has just left "a". The rollback must undo both moves in the lookup
    // as well as in the table.
    t.SetEntry(moved(ID(0), u"c", true));
    t.SetEntry(moved(ID(1), u"a", true));
  }  // rolled back: entry 0 is on "a" again
  {
    Transaction t(manager);
    EXPECT_THROW(t.SetEntry(moved(ID(1), u"a", true)), DuplicateEntry);
    t.SetEntry(moved(ID(1), u"a", false));
    // Same host as the line before, but now monitored: switching the flag on must run into entry
    // 0.
    EXPECT_THROW(t.SetEntry(moved(ID(1), u"a", true)), DuplicateEntry);
    EXPECT_TRUE(t.Erase(ID(0)));
    t.SetEntry(moved(ID(1), u"a", true));
    t.Commit();
  }
  // Restore takes two monitored entries on one host without refusing them, a state that SetEntry
  // would not let arise.
  table.Restore(
      ID(2), {std::make_shared<Entry>(ID(0), MakeProperty(u"d")), std::make_shared<Entry>(ID(1), MakeProperty(u"d"))});
  Transaction t(manager);
  // Refused though nothing in entry 0 changes, because entry 1 is also monitored on "d". The
  // lookup must therefore know of both entries, not just the last one loaded.
  EXPECT_THROW(t.SetEntry(table.GetEntryCopy(ID(0))), DuplicateEntry);
  t.SetEntry(moved(ID(1), u"d", false));
  t.SetEntry(table.GetEntryCopy(ID(0)));
  t.Commit();
}

// Counts passes; the first pass waits until released, and each pass records whether it saw the
// marker entry.
class GatedObserver : public Observer {
 public:
  // Runs on the notify thread. The entry lock ends with the inner block, so a held pass does not
  // keep the entries locked while the test commits. The wait gives up mutex_, which lets the test
  // see the pass counted; once released_ is set, later passes go straight through.
  void OnEntriesChanged(EntryManager& manager) override {
    std::unique_lock lock(mutex_);
    ++passes_;
    {
      const EntryLock entries(manager);
      // The marker is the second entry appended, hence id 1. The test for 0 keeps the number of
      // the first pass that saw it.
      if (manager.GetEntryDB().Exists(ID(1)) && passesAtMarker_ == 0) passesAtMarker_ = passes_;
    }
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  // False when the passes did not come within the limit.
  [[nodiscard]] bool WaitForPasses(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kNoticeLimit, [&] { return passes_ >= n; });
  }
  [[nodiscard]] bool WaitForMarker() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kNoticeLimit, [&] { return passesAtMarker_ != 0; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int passesAtMarker() {
    std::lock_guard lock(mutex_);
    return passesAtMarker_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int passes_ = 0;
  int passesAtMarker_ = 0;
  bool released_ = false;
};

// Three passes are expected: one for adding the observer, one for the ten commits made while the
// first is held, and one for the marker.
TEST(EntryManager, CommitsDuringAPassFoldIntoOneMorePass) {
  ConfigSnapshot::ENTRY_MAX = 3;
  EntryManager manager;
  {
    Transaction t(manager);
    t.Append(MakeProperty(u"a"));
    t.Commit();
  }
  GatedObserver observer;
  ASSERT_TRUE(manager.AddObserver(&observer));
  ASSERT_TRUE(observer.WaitForPasses(1));  // the first pass is held
  for (int i = 0; i < 10; ++i) {
    Transaction t(manager);
    EntryPtr copy = manager.GetEntryDB().GetEntryCopy(ID(0));
    t.SetEntry(copy);
    t.Commit();
  }
  observer.Release();
  // Pass 2 keeps the mutex from counting itself to the end of its look at the table, so once this
  // wait returns the marker can no longer fall into that pass.
  ASSERT_TRUE(observer.WaitForPasses(2));
  {
    Transaction t(manager);
    t.Append(MakeProperty(u"marker"));
    t.Commit();
  }
  ASSERT_TRUE(observer.WaitForMarker());
  EXPECT_EQ(observer.passesAtMarker(), 3);
  EXPECT_FALSE(manager.AddObserver(&observer));
  // The observer is destroyed before the manager, so it has to be taken out first; otherwise the
  // manager would keep a pointer to a dead object.
  EXPECT_TRUE(manager.RemoveObserver(&observer));
  EXPECT_FALSE(manager.RemoveObserver(&observer));
}

class ThrowingObserver : public Observer {
 public:
  void OnEntriesChanged(EntryManager&) override { throw std::runtime_error("observer failed"); }
};

class CountingObserver : public Observer {
 public:
  void OnEntriesChanged(EntryManager&) override {
    std::lock_guard lock(mutex_);
    ++passes_;
    changed_.notify_all();
  }
  // False when the passes did not come within the limit.
  [[nodiscard]] bool WaitForPasses(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kNoticeLimit, [&] { return passes_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int passes_ = 0;
};

TEST(EntryManager, AThrowingObserverSilencesNobody) {
  EntryManager manager;
  ThrowingObserver thrower;
  CountingObserver counter;
  manager.AddObserver(&thrower);
  manager.AddObserver(&counter);
  ASSERT_TRUE(counter.WaitForPasses(1));
  for (int i = 0; i < 3; ++i) {
    // A commit without changes still brings a notice. Waiting after each one keeps them from
    // folding together, so the count goes 2, 3, 4.
    Transaction(manager).Commit();
    ASSERT_TRUE(counter.WaitForPasses(2 + i));
  }
  manager.RemoveObserver(&thrower);
  manager.RemoveObserver(&counter);
}

TEST(WaitForEntryState, LooksEvery200msUpToTheLimit) {
  EntryManager manager;
  {
    Transaction t(manager);
    t.Append(MakeProperty(u"a"));
    t.Commit();
  }
  platform::ManualClock clock;
  const auto start = clock.Now();
  ConfigSnapshot::SUBSCRIBE_WAIT_LIMIT_MS = 1000;
  WaitForEntryState(manager, ID(0), clock);
  // The wait ends at the first look past the limit: 1000 ms is not yet over it, so a sixth step of
  // 200 ms follows. The manual clock moves by the waits alone.
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(1200));
  ConfigSnapshot::SUBSCRIBE_WAIT_LIMIT_MS = 0;
  WaitForEntryState(manager, ID(0), clock);
  // Even a limit of 0 costs one step of 200 ms, which brings the total to 1400.
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(1400));
  {
    Transaction t(manager);
    EntryPtr copy = manager.GetEntryDB().GetEntryCopy(ID(0));
    EntryProperty property = copy->GetProperty();
    property.SetSubscribeState(1);
    copy->SetProperty(property);
    t.SetEntry(copy);
    t.Commit();
  }
  WaitForEntryState(manager, ID(0), clock);
  // State 1 ends the wait at the first look, before any step, so the clock stands still.
  EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(1400));
  EXPECT_THROW(WaitForEntryState(manager, ID(7), clock), MissingEntry);
  // The setting outlives the test, so tests that run later in the process get a long limit again.
  ConfigSnapshot::SUBSCRIBE_WAIT_LIMIT_MS = 180000;
}

}  // namespace
}  // namespace Watchpost::MonitoredEntry
