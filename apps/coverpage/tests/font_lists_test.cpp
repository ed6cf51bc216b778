/*
 * Checks the two helpers behind the font choices: the conversion between typed point sizes and
 * twips, twenty to a point, and the merging of reported fonts into a list with one entry per face.
 * AddReportedFont is fed one report at a time and updates the list in place, so the order of the
 * reports affects the result.
 */
#include "leafwright/font_lists.h"

#include <gtest/gtest.h>

namespace leafwright {
namespace {

// "12.5" gives 250. Blank text gives -1, meaning no size, and is not refused, while text that is
// no number gives -2 and is. Accepted sizes run from 20 to 32760 twips, so "0.5" still parses to
// 10 but is refused. The way back drops the fraction: 250 is shown as "12".
TEST(FontSizesTest, SizeTextsParseToTwipsAndBack) {
  const struct {
    const char* text;
    int twips;
    bool refused;
  } cases[] = {
      {"12.5", 250, false}, {" 10 ", 200, false},   {"\t10\t", 200, false},  {"10ab", -2, true},
      {"0.5", 10, true},    {"1638", 32760, false}, {"1638.1", 32762, true}, {"", -1, false},
      {"  ", -1, false},    {"-3", 0, true},        {"1", 20, false},        {"abc", -2, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTwips(c.text), c.twips) << '"' << c.text << '"';
    EXPECT_EQ(SizeRefused(ParseTwips(c.text)), c.refused) << '"' << c.text << '"';
  }
  const std::pair<int, const char*> shown[] = {{250, "12"}, {200, "10"}, {32760, "1638"}, {-1, ""},
                                               {0, "0"},    {15, "1"},   {10, "0"},       {30, "1"}};
  for (const auto& [twips, text] : shown) EXPECT_EQ(TwipsToPointsText(twips), text) << twips;
}

// On code page 932, Mincho first enters with set 0, is changed to 128 by the Japanese report, and
// is not changed again by the Greek one. Symbol keeps its own set 2.
TEST(FontListTest, AFontInSeveralCharacterSetsIsListedOnceWithTheSystemsSetWinning) {
  const std::vector<ReportedFont> reported = {
      {"Mincho", "Western", 0, 0, false, true}, {"Mincho", "Japanese", 128, 0, false, true},
      {"Mincho", "Greek", 161, 0, false, true}, {"Arial", "Greek", 161, 0, false, true},
      {"Arial", "Western", 0, 0, false, true},  {"@Mincho", "Japanese", 128, 0, false, true},
      {"Mac", "Mac", 77, 0, false, true},       {"Fixedsys", "Western", 0, 0, true, false},
      {"Symbol", "Symbol", 2, 0, false, true},
  };
  std::vector<FontDesc> japanese;
  for (const auto& font : reported) AddReportedFont(japanese, font, SystemCharSet(932));
  ASSERT_EQ(japanese.size(), 3u);
  EXPECT_EQ(japanese[0].faceName, "Mincho");
  EXPECT_EQ(japanese[0].charSet, 128);
  EXPECT_EQ(japanese[0].flags, kFontTrueType);
  EXPECT_EQ(japanese[1].faceName, "Arial");
  EXPECT_EQ(japanese[1].charSet, 0);  // Greek, not the system's set: kept as 0, first report stays
  EXPECT_EQ(japanese[2].faceName, "Symbol");
  EXPECT_EQ(japanese[2].charSet, 2);

  std::vector<FontDesc> western;
  for (const auto& font : reported) AddReportedFont(western, font, SystemCharSet(1252));
  ASSERT_EQ(western.size(), 4u);  // "@Mincho" is kept off double-byte systems only
  EXPECT_EQ(western[0].faceName, "Mincho");
  EXPECT_EQ(western[0].charSet, 0);
  EXPECT_EQ(SystemCharSet(936), 134);
}

}  // namespace
}  // namespace leafwright
