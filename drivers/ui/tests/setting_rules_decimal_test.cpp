// Decimal edit texts: shown with the user's separator, filtered while typed, parsed back.
#include "qx71xpui/setting_rules_decimal.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/text.h"

using namespace qx71xpui;

namespace {

std::string Narrow(const std::u16string& text) { return platform::WideToUtf8(text); }

// The setting outlives the call, so the tests run their point cases first and switch to the comma
// afterwards.
void SetSeparator(const char16_t* separator) {
  WritePrivateProfileStringW(u"intl", u"sDecimal", separator, u"win.ini");
}

// The integer is scaled by ten to the power of decimals, and the fraction keeps its zeros: 7 with
// two decimals shows 0.07.
TEST(DecimalEdit, ShowsTheValueWithTheUsersSeparator) {
  struct Case {
    INT value, decimals;
    const char* expected;
  };
  for (const Case& c :
       {Case{1230, 2, "12.30"}, Case{1205, 2, "12.05"}, Case{7, 2, "0.07"}, Case{45, 1, "4.5"}, Case{100, 1, "10.0"}})
    EXPECT_EQ(Narrow(DecimalText(c.value, c.decimals)), c.expected) << c.value;
  SetSeparator(u",");
  EXPECT_EQ(Narrow(DecimalText(1230, 2)), "12,30");
}

// TRUE means nothing was removed. Each character dropped before the caret moves it back by one:
// 12a.3 with caret 5 becomes 12.3 with caret 4.
TEST(DecimalEdit, FilterRemovesWhatStandsBeforeTheCaret) {
  struct Case {
    const char* text;
    int caret;
    BOOL kept;
    const char* filtered;
    int filteredCaret;
  };
  const Case cases[] = {
      {"123", 3, TRUE, "123", 3},     {"12a.3", 5, FALSE, "12.3", 4},
      {"1.2.3", 5, FALSE, "1.23", 4},                              // one separator stays
      {"1.2.3", 3, FALSE, "12.3", 2},                              // none before the caret when one follows it
      {"ab12", 2, FALSE, "12", 0},    {"1x2", 1, TRUE, "1x2", 1},  // after the caret nothing is touched
  };
  for (const Case& c : cases) {
    std::u16string text = platform::Utf8ToWide(c.text);
    int caret = c.caret;
    EXPECT_EQ(FilterDecimalText(text, caret), c.kept) << c.text;
    EXPECT_EQ(Narrow(text), c.filtered) << c.text;
    EXPECT_EQ(caret, c.filteredCaret) << c.text;
  }
}

TEST(DecimalEdit, ParsesDigitsIntoAScaledInteger) {
  struct Case {
    const char* text;
    INT decimals;
    BOOL ok;
    INT value;
  };
  const Case cases[] = {
      {"12.3", 2, TRUE, 1230}, {"12", 2, TRUE, 1200},        {"12.345", 2, TRUE, 1234},
      {"0.5", 1, TRUE, 5},     {"7.", 1, TRUE, 70},          {"1a", 1, FALSE, 0},
      {"", 1, FALSE, 0},       {".", 1, FALSE, 0},           {"1.2.3", 1, FALSE, 0},
      {"-1", 0, FALSE, 0},     {"99999999999", 0, FALSE, 0}, {"21474836.48", 2, FALSE, 0},
  };
  for (const Case& c : cases) {
    INT value = 0;
    EXPECT_EQ(ParseDecimalText(platform::Utf8ToWide(c.text), &value, c.decimals), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(value, c.value) << c.text;
  }
  SetSeparator(u",");
  INT value = 0;
  EXPECT_TRUE(ParseDecimalText(u"12,3", &value, 2));
  EXPECT_EQ(value, 1230);
  // With the comma set, the point is no longer a separator but a foreign character.
  EXPECT_FALSE(ParseDecimalText(u"12.3", &value, 2));
}

TEST(DecimalEdit, ReadPutsTheFilteredTextBackBeforeParsing) {
  DecimalEdit edit{u"12x.5", 5, 5};
  INT value = -1;
  // The x is removed, so this call reports FALSE and leaves value at -1; the second call finds
  // nothing to remove and parses the text.
  EXPECT_FALSE(ReadDecimalEdit(edit, &value, 1));
  EXPECT_EQ(Narrow(edit.text), "12.5");
  EXPECT_EQ(edit.selectionEnd, 4);
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(ReadDecimalEdit(edit, &value, 1));
  EXPECT_EQ(value, 125);

  DecimalEdit longText{u"12345678901", 3, 3};  // only the first ten characters count
  EXPECT_TRUE(ReadDecimalEdit(longText, &value, 0));
  // All eleven digits would overflow INT; the first ten still fit.
  EXPECT_EQ(value, 1234567890);

  DecimalEdit typing{u"a1", 0, 2};  // a selection from the start is left alone
  EXPECT_TRUE(CheckDecimalEdit(typing));
  EXPECT_EQ(Narrow(typing.text), "a1");
  // Start and end now meet, which makes the selection a caret at 2, and the filter drops the a.
  typing.selectionStart = 2;
  EXPECT_FALSE(CheckDecimalEdit(typing));
  EXPECT_EQ(Narrow(typing.text), "1");
  EXPECT_EQ(typing.selectionEnd, 1);
}

}  // namespace
