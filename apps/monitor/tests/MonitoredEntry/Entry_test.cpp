/*
 * Checks the value types of an entry on their own, without a manager, threads or a device. The
 * event log is a bounded list that gives out ids, refuses equal events and drops the oldest. An
 * entry shares its log and its latest feed with its copies, and a setter replaces what one copy
 * holds without touching the others; its remembered validity has to follow such changes too. The
 * remaining tests fix the rules for valid hosts, ports, users and settings, and for when two
 * entries count as duplicates.
 */
#include <gtest/gtest.h>

#include <functional>

#include "MonitoredEntry/Entry.h"
#include "TestEntries.h"

namespace Watchpost::MonitoredEntry {
namespace {

using testing::MakeEvent;
using testing::MakeProperty;

// Lists ids in the log's own order, oldest first, so one comparison checks both which events are
// kept and how they are ordered.
std::vector<std::int32_t> Ids(const EventLog& log) {
  std::vector<std::int32_t> ids;
  for (const Event& e : log) ids.push_back(e.GetID().GetValue());
  return ids;
}

TEST(EventLog, AppendTrimsToMaxAndWrapsNextID) {
  EventLog log(3);
  // Loads an empty log with 4 as the next id and room for 3 events.
  log.Restore({}, ID(4), 3);
  // Each title differs, since an equal event would be refused.
  for (int i = 0; i < 3; ++i) log.Append(MakeEvent(u"e" + std::u16string(1, char16_t(u'0' + i))));
  EXPECT_EQ(Ids(log), (std::vector<std::int32_t>{4, 5, 6}));
  // The fourth event takes id 7 and pushes out the oldest, id 4.
  EXPECT_EQ(log.Append(MakeEvent(u"x")).GetValue(), 7);
  EXPECT_EQ(Ids(log), (std::vector<std::int32_t>{5, 6, 7}));
  EXPECT_EQ(log.GetNextID().GetValue(), 8);

  EventLog wrap(5);
  wrap.Restore({}, ID(INT32_MAX), 5);
  EXPECT_EQ(wrap.Append(MakeEvent(u"a")).GetValue(), INT32_MAX);
  // After the largest id the count goes on at 0, so ids never turn negative.
  EXPECT_EQ(wrap.GetNextID().GetValue(), 0);
}

TEST(EventLog, DuplicatesAreRefusedWithoutChange) {
  EventLog log(10);
  const ID first = log.Append(MakeEvent(u"a"));
  Event read = log.GetEvent(first);
  read.SetRead(true);
  // GetEvent's result is changed as a copy and has to be put back. The event is then marked read
  // and still counts as equal to an unread one.
  log.SetEvent(read);
  EXPECT_THROW(log.Append(MakeEvent(u"a")), DuplicateEvent);
  // The refused event used up no id: 0 is taken and 1 is still next.
  EXPECT_EQ(log.GetNextID().GetValue(), 1);
  // The zone is not compared; another time is another event.
  EXPECT_FALSE(log.IsNewEvent(MakeEvent(u"a", "Tue, 10 Jun 2008 04:00:00 +0900")));
  EXPECT_EQ(log.Append(MakeEvent(u"a", "Tue, 10 Jun 2008 05:00:00 GMT")).GetValue(), 1);
  // Of the two events logged, the first was marked read.
  EXPECT_EQ(log.GetUnreadCount(), 1);
  EXPECT_THROW(log.GetEvent(ID(9)), MissingEvent);
  // SetEvent replaces an event that is there; it does not add one under an unknown id.
  EXPECT_THROW(log.SetEvent(Event(ID(9), MakeEvent(u"z"))), MissingEvent);
  // Optional texts: absent on both sides is equal, absent against present is not.
  const EventProperty withDoc(u"Scan", u"a", u"http://t", u"doc", RSS::EventTime("Tue, 10 Jun 2008 04:00:00 GMT"));
  EXPECT_TRUE(log.IsNewEvent(withDoc));
}

TEST(EventLog, SetMaxKeepsTheNewest) {
  EventLog log(10);
  // Five events, a to e, with ids 0 to 4.
  for (char16_t c = u'a'; c < u'f'; ++c) log.Append(MakeEvent(std::u16string(1, c)));
  EventLog wide = log;
  wide.SetMax(10);
  EXPECT_EQ(Ids(wide).size(), 5u);
  // Lowering the limit trims at once, without waiting for the next append: ids 0 to 2 go.
  log.SetMax(2);
  EXPECT_EQ(Ids(log), (std::vector<std::int32_t>{3, 4}));
  EXPECT_EQ(log.GetMax(), 2);
  EXPECT_EQ(EventLog(3).GetUnreadCount(), 0);
}

TEST(Entry, CopiesShareTheLogAndGetEventLogCopiesIt) {
  Entry entry(ID(1), MakeProperty(u"printer"));
  EXPECT_EQ(entry.GetEventLogRef().GetMax(), 25);
  auto log = entry.GetEventLog();
  // The log was handed out as a copy, so the entry does not see this event until SetEventLog puts
  // the log in.
  log->Append(MakeEvent(u"a"));
  EXPECT_EQ(entry.GetEventLogRef().GetEventList().size(), 0u);
  // Copied before the new log is set, so it shares the old, empty one. SetEventLog must swap the
  // entry's log rather than write into the shared one, or the event would show up here too.
  Entry copy = entry;
  entry.SetEventLog(log);
  EXPECT_EQ(entry.GetEventLogRef().GetEventList().size(), 1u);
  EXPECT_EQ(copy.GetEventLogRef().GetEventList().size(), 0u);
  EXPECT_TRUE(entry.IsValid());
  // The latest feed is shared the same way: replacing it in a copy leaves the original's.
  copy.SetLatestRSSFeed(RSS::RSSFeed("Device", "/", "", {}));
  Entry third = copy;
  third.SetLatestRSSFeed(std::nullopt);
  EXPECT_FALSE(entry.GetLatestRSSFeed());
  ASSERT_TRUE(copy.GetLatestRSSFeed());
  EXPECT_EQ(copy.GetLatestRSSFeed()->GetTitle(), "Device");
  EXPECT_FALSE(third.GetLatestRSSFeed());
}

TEST(Validity, Hosts) {
  for (const char16_t* good : {u"192.168.0.1", u"printer", u"a", u"my_host-1.lan", u"256.1.1.1", u"01.2.3.4"})
    EXPECT_TRUE(IsValidHost(good)) << std::u16string(good).size();
  for (const char16_t* bad : {u"", u"-printer", u"printer-", u"a..b", u"a.", u".a"})
    EXPECT_FALSE(IsValidHost(bad)) << std::u16string(bad).size();
  // The longest host allowed is 255 characters.
  EXPECT_FALSE(IsValidHost(std::u16string(256, u'a')));
  EXPECT_TRUE(IsValidHost(std::u16string(255, u'a')));
  // Port 0 is inside the range; 65536 is the first number beyond it.
  EXPECT_TRUE(IsValidPort(0));
  EXPECT_FALSE(IsValidPort(65536));
  EXPECT_TRUE(IsAsciiString(u""));
  EXPECT_FALSE(IsAsciiString(u"\u00e9"));
}

TEST(Validity, MFPUserAndConfig) {
  // With ssl on the HTTPS port is required, while the HTTP port may be missing, as the last case
  // here shows.
  EXPECT_FALSE(MFP(std::nullopt, u"p", 80, std::nullopt, true).IsValid());
  // The HTTPS port must be in range even when ssl is off.
  EXPECT_FALSE(MFP(std::nullopt, u"p", 80, 70000, false).IsValid());
  // A display name may be absent but not empty; the same holds for the user's name below.
  EXPECT_FALSE(MFP(u"", u"p", 80, 443, false).IsValid());
  EXPECT_TRUE(MFP(u"name", u"p", std::nullopt, 443, true).IsValid());

  // A password may have 28 characters and no more, all of them ASCII.
  EXPECT_TRUE(User(std::nullopt, u"id", Password(std::u16string(28, u'a'))).IsValid());
  EXPECT_FALSE(User(std::nullopt, u"id", Password(std::u16string(29, u'a'))).IsValid());
  EXPECT_FALSE(User(std::nullopt, u"id", Password(u"\u00e9")).IsValid());
  EXPECT_FALSE(User(u"", u"id", Password()).IsValid());
  EXPECT_FALSE(User(std::nullopt, u"", Password()).IsValid());

  Config config = testing::ValidConfig();
  EXPECT_TRUE(config.IsValid());
  config.LogMax = ConfigSnapshot::EVENT_LOG_MAX_LIMIT + 1;
  EXPECT_FALSE(config.IsValid());
  // Starts again from valid settings, so that the interval is the one thing wrong.
  config = testing::ValidConfig();
  config.Interval = ConfigSnapshot::REGULAR_CHECK_INTERVAL_MS_MIN - 1;
  EXPECT_FALSE(config.IsValid());
}

// An entry's validity is worked out once and kept by copies, so each change must be seen.
TEST(Validity, EntryFollowsEveryChangeOfItsCopies) {
  const Entry entry(ID(0), MakeProperty(u"a"));
  // Also works the validity out before any copy is made, so the copies below start with a
  // remembered "valid" that their changes must overturn.
  ASSERT_TRUE(entry.IsValid());
  const auto changed = [&](const std::function<void(EntryProperty&)>& change) {
    Entry copy = entry;
    EntryProperty property = copy.GetProperty();
    change(property);
    copy.SetProperty(property);
    return copy.IsValid();
  };
  EXPECT_FALSE(changed([](EntryProperty& p) { p.SetUser(User(std::nullopt, u"user", Password(u"\u00e9"))); }));
  EXPECT_FALSE(changed([](EntryProperty& p) { p.SetMFP(MFP(std::nullopt, u"-bad", 80, 443, false)); }));
  EXPECT_FALSE(changed([](EntryProperty& p) { p.SetConfig(Config{}); }));
  // The communication error is a result, not a setting, and has no part in validity.
  EXPECT_TRUE(changed([](EntryProperty& p) { p.SetCommunicationError(1); }));
  EXPECT_TRUE(entry.IsValid());

  Entry invalid(ID(1), MakeProperty(u"a"));
  EntryProperty property = invalid.GetProperty();
  property.SetUser(User(u"", u"user", Password()));
  invalid.SetProperty(property);
  // The other direction: the copy starts with a remembered "invalid", and mending it must not
  // change the original.
  ASSERT_FALSE(invalid.IsValid());
  Entry mended = invalid;
  property.SetUser(User(u"name", u"user", Password()));
  mended.SetProperty(property);
  EXPECT_TRUE(mended.IsValid());
  EXPECT_FALSE(invalid.IsValid());

  Entry withFeed = entry;
  // The feed's time text counts towards the entry's validity, so setting a feed must renew the
  // result as well.
  withFeed.SetLatestRSSFeed(RSS::RSSFeed("t", "l", "not a time", {}));
  EXPECT_FALSE(withFeed.IsValid());
  withFeed.SetLatestRSSFeed(RSS::RSSFeed("t", "l", "Tue, 10 Jun 2008 04:00:00 GMT", {}));
  EXPECT_TRUE(withFeed.IsValid());
}

TEST(Conditions, DuplicatesCompareHostsExactly) {
  const Entry a(ID(0), MakeProperty(u"printer"));
  const Entry b(ID(1), MakeProperty(u"printer"));
  const Entry upper(ID(2), MakeProperty(u"Printer"));
  const Entry off(ID(3), MakeProperty(u"printer", false));
  EXPECT_TRUE(Conditions::Duplicate<Entry>(a)(b));
  // An entry is no duplicate of itself; the ids are what tells it from entry 1.
  EXPECT_FALSE(Conditions::Duplicate<Entry>(a)(a));
  EXPECT_FALSE(Conditions::Duplicate<Entry>(a)(upper));
  // Between two entries both must be monitored, whichever of them is asked.
  EXPECT_FALSE(Conditions::Duplicate<Entry>(a)(off));
  EXPECT_FALSE(Conditions::Duplicate<Entry>(off)(a));
  // A bare property has no id and its monitoring flag is ignored: this is the stricter rule that
  // Append follows.
  EXPECT_TRUE(Conditions::Duplicate<EntryProperty>(MakeProperty(u"printer", false))(a));
  EXPECT_FALSE(Conditions::Duplicate<EntryProperty>(MakeProperty(u"Printer"))(a));
}

}  // namespace
}  // namespace Watchpost::MonitoredEntry
