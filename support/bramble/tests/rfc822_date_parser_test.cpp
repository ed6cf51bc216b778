/*
 * Checks which texts the date parser accepts and what its fields hold afterwards. parse() replaces
 * the earlier result and tells whether the whole text matched, which matched() then repeats.
 * Fields are filled as the text is read, so one that breaks off keeps the earlier fields and
 * leaves the later ones unset.
 */
#include "bramble/network/rfc822_date_parser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bramble::network::rfc822_date_parser;

TEST(Rfc822DateParser, SplitsAFullDate) {
  rfc822_date_parser parser;
  ASSERT_TRUE(parser.parse("Thu, 05 Jul 2012 09:30:00 +0900"));
  EXPECT_TRUE(parser.matched());
  // Thursday is 5, as in a count with Sunday as 1; the equal day of the month is a coincidence.
  EXPECT_EQ(parser.weekday(), 5);
  EXPECT_EQ(parser.day(), 5);
  EXPECT_EQ(parser.month(), 7);
  EXPECT_EQ(parser.year(), 2012);
  EXPECT_EQ(parser.hour(), 9);
  EXPECT_EQ(parser.minute(), 30);
  // Written seconds of 00 give 0, while absent seconds give no value.
  EXPECT_EQ(parser.second(), 0);
  EXPECT_EQ(parser.zone(), "+0900");
}

TEST(Rfc822DateParser, WeekdayAndSecondsMayBeAbsent) {
  rfc822_date_parser parser;
  ASSERT_TRUE(parser.parse("5 Jul 2012 09:30 GMT"));
  EXPECT_EQ(parser.weekday(), std::nullopt);
  EXPECT_EQ(parser.second(), std::nullopt);
  EXPECT_EQ(parser.day(), 5);
  EXPECT_EQ(parser.zone(), "GMT");
}

TEST(Rfc822DateParser, AcceptsExactlyTheGrammar) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // The form decides, not the calendar. A year needs four digits and an hour two, though a day may
  // have one. Zone names are case-sensitive, and J is refused where A, M and Z pass because RFC
  // 822 leaves that letter out.
  const Case cases[] = {
      {"Sat, 31 Dec 1999 23:59:59 Z", true},
      {"  \t\r\n05 Jul 2012 09:30:00 GMT", true},  // leading white space
      {"Sun,05 Jul 2012 09:30:00 UT", true},       // nothing needed after the comma
      {"05 Jul 2012 09:30:00 A", true},
      {"05 Jul 2012 09:30:00 M", true},
      {"05 Jul 2012 09:30:00 PDT", true},
      {"05 Jul 2012 09:30:00 -0000", true},
      {"45 Feb 2012 99:99:99 EST", true},  // only the digit counts are checked
      {"05 Jul 2012 09:30:00 J", false},
      {"05 Jul 2012 09:30:00 +900", false},
      {"05 Jul 2012 09:30:00 +09:00", false},
      {"05 Jul 2012 09:30:00 +09000", false},
      {"05 Jul 2012 09:30:00 UTC", false},
      {"05 Jul 2012 09:30:00 gmt", false},
      {"05 Jul 2012 09:30:00 GMT ", false},  // nothing may follow the zone
      {"Thu ,05 Jul 2012 09:30:00 GMT", false},
      {"Thursday, 05 Jul 2012 09:30:00 GMT", false},
      {"Thu 05 Jul 2012 09:30:00 GMT", false},
      {"05 jul 2012 09:30:00 GMT", false},
      {"05 Jul 12 09:30:00 GMT", false},
      {"05 Jul 20120 09:30:00 GMT", false},
      {"005 Jul 2012 09:30:00 GMT", false},
      {"05 Jul 2012 9:30:00 GMT", false},
      {"05 Jul 2012 09 : 30 GMT", false},
      {"05 Jul 2012 09:30:0 GMT", false},
      {"05 Jul 2012 09:30:00", false},
      {"", false},
      {"   ", false},
  };
  for (const Case& c : cases) {
    rfc822_date_parser parser;
    EXPECT_EQ(parser.parse(c.text), c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(parser.matched(), c.accepted);
  }
}

TEST(Rfc822DateParser, FailedParseKeepsWhatItReadAndReplacesTheOldResult) {
  rfc822_date_parser parser;
  ASSERT_TRUE(parser.parse("Thu, 05 Jul 2012 09:30:00 +0900"));
  rfc822_date_parser copy = parser;  // copies share one result

  EXPECT_FALSE(parser.parse("05 Jul 20"));
  EXPECT_FALSE(copy.matched());
  EXPECT_EQ(copy.day(), 5);
  EXPECT_EQ(copy.month(), 7);
  // "20" is short of the four digits a year needs, so the field stays at -1 instead of becoming
  // 20.
  EXPECT_EQ(copy.year(), -1);
  EXPECT_EQ(copy.hour(), -1);
  // The weekday of the first text does not survive into the second result.
  EXPECT_EQ(copy.weekday(), std::nullopt);
  EXPECT_EQ(copy.zone(), "");
}

TEST(Rfc822DateParser, NeverThrowsOnBytes) {
  std::string text = "Thu, 05 Jul 2012 09:30:00 +0900";
  rfc822_date_parser parser;
  // The text has 31 characters. Only the uncut one may match; a cut at 30 leaves "+090", a zone
  // one digit short.
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_NO_THROW(parser.parse(std::string_view(text).substr(0, cut)));
    EXPECT_EQ(parser.matched(), cut == text.size());
  }
  // The length 25 takes in the NUL after the 24 characters; without it the text would be accepted.
  EXPECT_FALSE(parser.parse(std::string_view("05 Jul 2012 09:30:00 GMT\0", 25)));
  EXPECT_FALSE(parser.parse(std::string(100000, '9')));
}

}  // namespace
