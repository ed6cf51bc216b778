// The checks of a destination typed by hand, as tables of cases.
#include "telesend/input_checks.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

// One row of a table. The checks take their text by reference and may rewrite it even when they
// refuse it, so the result and the text left behind are expected separately.
struct Case {
  std::u16string text;
  bool valid;
  std::u16string after;  // the text the caller holds afterwards
};

std::string Show(const std::u16string& text) { return platform::WideToUtf8(text); }

// The rows pin the suffix rule: a slash is accepted with a single P or p behind it at the end, and
// the case typed is kept. A P without a slash, a slash without a P and a doubled P are refused.
// The length limit is inclusive: 40 characters pass, 41 do not.
TEST(InputChecks, FaxNumbers) {
  const Case cases[] = {
      {u"\uFF10\uFF13\uFF0D\uFF11\uFF12\uFF0F\uFF30", true, u"03-12/P"},  // full width comes back in ASCII
      {u"0123/p", true, u"0123/p"},
      {u"!1#2*3", true, u"!1#2*3"},
      {u"12/", false, u"12/"},
      {u"12/3", false, u"12/3"},
      {u"P12", false, u"P12"},
      {u"1P", false, u"1P"},
      {u"1/PP", false, u"1/PP"},
      {u"\uFF11\uFF0F", false, u"1/"},  // refused by the "/" rule: left half width
      {u"1.2", false, u"1.2"},
      {u"1 2", false, u"1 2"},
      {u"1A", false, u"1A"},
      {u"+(1)y", false, u"+(1)y"},
      {std::u16string(40, u'\uFF11'), true, std::u16string(40, u'1')},
      {std::u16string(41, u'\uFF11'), false, std::u16string(41, u'\uFF11')},  // refused before any conversion
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    // The failure message prints c.text, because the check may already have rewritten text.
    EXPECT_EQ(telesend::CheckFaxNumber(text) == TRUE, c.valid) << Show(c.text);
    EXPECT_EQ(text, c.after) << Show(c.text);
  }
}

TEST(InputChecks, MailAddresses) {
  // The third column is not read here, since the loop compares with the input itself. The last two
  // rows mark the length limit: 46 + 4 = 50 characters pass, 47 + 4 = 51 are refused.
  const Case cases[] = {
      {u"a@b.jp", true, u"a@b.jp"},
      {u"a.@b.jp", false, u""},
      {u"a@.b.jp", false, u""},
      {u"a..b@c.jp", false, u""},
      {u"a@b@c.jp", false, u""},
      {u"ab.jp", false, u""},
      {u"a@b.jp-", false, u""},
      {u"a@b.jp.", false, u""},
      {u"a@b.jp#", true, u""},
      {u"a b@c.jp", true, u""},
      {u"@b.jp", true, u""},
      {u"\uFF41@b.jp", false, u""},
      {u"a,b@c.jp", false, u""},
      {u"a@b:c.jp", false, u""},
      {u"a\x7F@c.jp", false, u""},
      {u"", false, u""},
      {std::u16string(46, u'a') + u"@b.j", true, u""},
      {std::u16string(47, u'a') + u"@b.j", false, u""},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    EXPECT_EQ(telesend::CheckMailAddress(text) == TRUE, c.valid) << Show(c.text);
    EXPECT_EQ(text, c.text) << Show(c.text);  // never converted
  }
}

TEST(InputChecks, CompanyAndPersonNames) {
  // The function pointer lets both checks share one loop. Unlike a fax number, a name that is too
  // long is refused and also cut to its limit: 51 characters come back as 50, and 31 as 30 for a
  // person.
  const struct {
    BOOL (*check)(std::u16string&);
    Case c;
  } cases[] = {
      {telesend::CheckCompanyName, {std::u16string(50, u'C'), true, std::u16string(50, u'C')}},
      {telesend::CheckCompanyName, {std::u16string(51, u'C'), false, std::u16string(50, u'C')}},
      {telesend::CheckCompanyName, {u"A/B", false, u"A/B"}},
      {telesend::CheckCompanyName, {u"A,B", false, u"A,B"}},
      {telesend::CheckCompanyName, {u"", false, u""}},
      {telesend::CheckPersonName, {std::u16string(30, u'N'), true, std::u16string(30, u'N')}},
      {telesend::CheckPersonName, {std::u16string(31, u'N'), false, std::u16string(30, u'N')}},
      {telesend::CheckPersonName, {u"A/B", true, u"A/B"}},
      {telesend::CheckPersonName, {u"A:B", false, u"A:B"}},
      {telesend::CheckPersonName, {u"", false, u""}},
  };
  for (const auto& [check, c] : cases) {
    std::u16string text = c.text;
    EXPECT_EQ(check(text) == TRUE, c.valid) << Show(c.text);
    EXPECT_EQ(text, c.after) << Show(c.text);
  }
}

TEST(InputChecks, ToHalfWidthTakesOnlyEnabledClassesAndKeepsTheTextOnRefusal) {
  std::u16string mail = u"\uFF20\u2018\u007E";
  EXPECT_TRUE(telesend::ToHalfWidth(mail, 0x400));
  EXPECT_EQ(mail, u"@`~");
  std::u16string letters = u"\uFF21b";
  EXPECT_TRUE(telesend::ToHalfWidth(letters, 0x2));
  EXPECT_EQ(letters, u"Ab");
  // Mask 0x2 converts the letter but not the digit. One character that cannot be converted refuses
  // the whole text, so the caller must not find a half converted "A" in front of the full width
  // digit.
  std::u16string refused = u"\uFF21\uFF11";
  EXPECT_FALSE(telesend::ToHalfWidth(refused, 0x2));
  EXPECT_EQ(refused, u"\uFF21\uFF11");
  std::u16string empty;
  // An empty text holds nothing to refuse, so it succeeds even with no class enabled.
  EXPECT_TRUE(telesend::ToHalfWidth(empty, 0));
}

}  // namespace
