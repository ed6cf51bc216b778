/*
 * Checks how feed times compare, when a feed is valid, which items are kept and where the new
 * items of a fresh feed begin. Items run from oldest to newest, and both KeptItems and
 * FindNewItems depend on that order.
 */
#include <gtest/gtest.h>

#include "RSS/EventTime.h"
#include "RSS/RSSFeed.h"

namespace Watchpost::RSS {
namespace {

TEST(EventTime, ComparesCalendarFieldsWithoutZoneOrWeekday) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
    bool less;
  };
  // The first pair lies nine hours apart in real time, yet its fields are equal. 31 Dec 2008 is
  // less than 01 Jan 2009 because the year counts before month and day. Both flags false means
  // that a is later.
  const Case cases[] = {
      {"Tue, 10 Jun 2008 04:00:00 GMT", "Tue, 10 Jun 2008 04:00:00 +0900", true, false},
      {"Tue, 10 Jun 2008 04:00:00 GMT", "Wed, 10 Jun 2008 04:00:00 GMT", true, false},
      {"Tue, 10 Jun 2008 04:00 GMT", "Tue, 10 Jun 2008 05:00 GMT", false, true},
      {"10 Jun 2008 04:00:59 GMT", "10 Jun 2008 04:01:00 GMT", false, true},
      {"31 Dec 2008 23:59:59 GMT", "01 Jan 2009 00:00:00 GMT", false, true},
      // Times the parser takes but no calendar has compare field by field, without a range error.
      {"45 Jun 2008 04:00 GMT", "31 Feb 2008 04:00 GMT", false, false},
      {"31 Feb 2008 04:00 GMT", "31 Feb 2008 04:00 GMT", true, false},
      {"01 Jan 0001 00:00 GMT", "01 Jan 9999 00:00 GMT", false, true},
  };
  for (const Case& c : cases) {
    const EventTime a(c.a), b(c.b);
    EXPECT_EQ(a == b, c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(a < b, c.less) << c.a << " / " << c.b;
    EXPECT_EQ(a.GetString(), c.a);
  }
}

TEST(EventTime, RefusesTextsAndMixedSeconds) {
  EXPECT_THROW(EventTime("yesterday"), InvalidTimeString);
  EXPECT_THROW(EventTime(""), InvalidTimeString);
  const EventTime withoutSeconds("Tue, 10 Jun 2008 04:00 GMT");
  const EventTime withSeconds("Tue, 10 Jun 2008 04:00:00 GMT");
  // Missing seconds are not read as 0: 04:00 and 04:00:00 cannot be compared at all.
  EXPECT_THROW((void)(withoutSeconds == withSeconds), IncompatibleTimeString);
  EXPECT_THROW((void)(withSeconds < withoutSeconds), IncompatibleTimeString);
}

TEST(RSSFeed, IsValidWantsEveryTime) {
  const std::string good = "Tue, 10 Jun 2008 04:00:00 GMT";
  EXPECT_TRUE(RSSFeed("t", "l", good, {}).IsValid());
  // The feed's own empty time is enough to fail, though its item is good; below, one bad item is
  // enough.
  EXPECT_FALSE(RSSFeed("t", "l", "", {Item("a", "", "c", "g", good)}).IsValid());
  EXPECT_FALSE(RSSFeed("t", "l", good, {Item("a", "", "c", "g", good), Item("b", "", "c", "h", "")}).IsValid());
  EXPECT_FALSE(RSSFeed().IsValid());
}

TEST(RSSFeed, CopiesAreDeep) {
  RSSFeed a("t", "l", "d", {Item("a", "", "c", "g", "p")});
  RSSFeed b = a;
  // Overwriting the source would show up in b if the two shared their items.
  a = RSSFeed();
  ASSERT_EQ(b.GetItemList().size(), 1u);
  EXPECT_EQ(b.GetItemList()[0].GetTitle(), "a");
  EXPECT_EQ(b.GetTitle(), "t");
}

RSSFeed Guids(std::initializer_list<const char*> guids) {
  ItemList items;
  for (const char* guid : guids) items.emplace_back("t", "", "c", guid, "p");
  return RSSFeed("", "", "", items);
}

TEST(RSSFeed, TheLatestFeedKeepsItsNewestItems) {
  ItemList items;
  // Guids run from 0 to 149, so keeping the last 100 starts at 50.
  for (int i = 0; i < 150; ++i) items.emplace_back("t", "", "c", std::to_string(i), "p");
  const RSSFeed kept = KeptItems(RSSFeed("T", "L", "D", items));
  ASSERT_EQ(kept.GetItemList().size(), kKeptItems);
  EXPECT_EQ(kept.GetItemList().front().GetGuid(), "50");
  EXPECT_EQ(kept.GetItemList().back().GetGuid(), "149");
  EXPECT_EQ(kept.GetTitle(), "T");
  EXPECT_EQ(KeptItems(Guids({"a", "b"})), Guids({"a", "b"}));
}

TEST(FindNewItems, StartsAfterTheLastKnownGuid) {
  struct Case {
    RSSFeed previous;
    RSSFeed fresh;
    std::size_t newFrom;
  };
  // newFrom is the index just past the last item already known: in b, x, b, y it is 3, so x counts
  // as old. With no known guid it is 0, and with nothing new it is the list's size. Guids match
  // whole, so "ab" does not match a followed by b.
  const Case cases[] = {
      {Guids({"a", "b"}), Guids({"a", "b", "c"}), 2},
      {Guids({"a", "b"}), Guids({"b", "c"}), 1},
      {Guids({"a", "b"}), Guids({"c", "d"}), 0},
      {Guids({"a", "b"}), Guids({"a", "b"}), 2},
      {Guids({}), Guids({"a", "b"}), 0},
      {Guids({"a", "b"}), Guids({"b", "x", "b", "y"}), 3},
      {Guids({"a"}), Guids({}), 0},
      {Guids({"ab"}), Guids({"a", "b"}), 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The iterator returned points into this list, so begin() has to come from the same feed
    // object, not from a copy.
    const ItemList& items = cases[i].fresh.GetItemList();
    EXPECT_EQ(static_cast<std::size_t>(FindNewItems(cases[i].previous, cases[i].fresh) - items.begin()),
              cases[i].newFrom)
        << "case " << i;
  }
}

}  // namespace
}  // namespace Watchpost::RSS
