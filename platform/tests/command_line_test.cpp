/*
 * Checks splitting a Windows command line into words and joining words into one. The first word
 * follows a simpler rule than the others, with quotes but no escapes, so a full command line and
 * bare arguments have separate functions. The main property is the round trip: what the builder
 * accepts must split back into the same words, and a program name that the simpler rule cannot
 * express is refused.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::u16string>;

TEST(SplitCommandLine, FollowsTheWindowsRules) {
  // Backslashes before a quote count in pairs: four and a quote give two backslashes and open a
  // quoted part, three and a quote give one backslash and a literal quote. A doubled quote inside
  // a quoted part yields one quote and also ends that part, which is why "a""b c" splits into a"b
  // and c.
  const struct {
    std::u16string line;
    Words words;
  } cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"prog\ta  \t b  ", {u"prog", u"a", u"b"}},
      {u"", {}},
      {u"   x", {u"", u"x"}},
      // The program name: up to the closing quote, or to the first blank; no escapes.
      {u"\"C:\\Program Files\\x.exe\" /i \"a b\"", {u"C:\\Program Files\\x.exe", u"/i", u"a b"}},
      {u"\"a b\"c d", {u"a b", u"c", u"d"}},
      {u"C:\\dir\\\"x y", {u"C:\\dir\\\"x", u"y"}},
      {u"\"C:\\dir\\\" y", {u"C:\\dir\\", u"y"}},
      // Backslashes count only before a quote.
      {u"p a\\\\b", {u"p", u"a\\\\b"}},
      {u"p a\\\\\\\\\"b c\"", {u"p", u"a\\\\b c"}},
      {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
      {u"p \"a\\\\\"", {u"p", u"a\\"}},
      {u"p \\\"a", {u"p", u"\"a"}},
      {u"p a\\", {u"p", u"a\\"}},
      // Quotes: an empty word, a quoted part inside a word, doubled quotes.
      {u"p \"\" x", {u"p", u"", u"x"}},
      {u"p a\"b c\"d", {u"p", u"ab cd"}},
      {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
      {u"p \"a\"\"b c\"", {u"p", u"a\"b", u"c"}},
      {u"p \"\"\"a b\"", {u"p", u"\"a", u"b"}},
      {u"p \"\"\"\"", {u"p", u"\""}},
      {u"p \"open to the end", {u"p", u"open to the end"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::SplitCommandLine(c.line), c.words) << std::string(c.line.begin(), c.line.end());
  }
}

TEST(SplitArguments, AppliesTheArgumentRulesToTheFirstWordToo) {
  EXPECT_EQ(platform::SplitArguments(u"\"a\\\" b\" c"), (Words{u"a\" b", u"c"}));
  EXPECT_EQ(platform::SplitArguments(u"  "), Words{});
  EXPECT_EQ(platform::SplitArguments(std::string("-i --host \"d\xC3\xA9vice 1\"")),
            (std::vector<std::string>{"-i", "--host", "d\xC3\xA9vice 1"}));
}

TEST(QuoteArgument, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::u16string argument;
    std::u16string quoted;
  } cases[] = {
      {u"plain", u"plain"},           {u"C:\\dir\\", u"C:\\dir\\"}, {u"", u"\"\""},
      {u"a b", u"\"a b\""},           {u"a b\\", u"\"a b\\\\\""},   {u"a\"b", u"\"a\\\"b\""},
      {u"a\\\"b", u"\"a\\\\\\\"b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::QuoteArgument(c.argument), c.quoted);
}

TEST(BuildCommandLine, SplitsBackToTheSameVector) {
  const Words tricky = {
      u"",          u"a b",  u"a\"b",   u"a\\",     u"a\\\\\"", u"\\\\server\\share\\", u"\"", u"tab\there",
      u"trailing ", u"\\\"", u"\"\"\"", u"x\"\" y", u"/i",      u"d\u00e9j\u00e0 vu",   u"\\"};
  EXPECT_EQ(platform::SplitArguments(platform::JoinArguments(tricky)), tricky);

  // odd"name can be carried because a quote inside an unquoted program name is plain text.
  for (const std::u16string program : {u"prog", u"C:\\Program Files\\x.exe", u"", u"C:\\dir\\", u"odd\"name"}) {
    Words argv{program};
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    const auto line = platform::BuildCommandLine(argv);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(platform::SplitCommandLine(*line), argv);
  }

  const std::vector<std::string> narrow = {"msiexec", "/i", "C:\\media\\setup 1.msi", "TARGETDIR=C:\\x y\\"};
  EXPECT_EQ(platform::BuildCommandLine(narrow), "msiexec /i \"C:\\media\\setup 1.msi\" \"TARGETDIR=C:\\x y\\\\\"");
  EXPECT_EQ(platform::SplitCommandLine(*platform::BuildCommandLine(narrow)), narrow);
}

TEST(BuildCommandLine, RefusesProgramNamesTheRuleCannotCarry) {
  EXPECT_EQ(platform::BuildCommandLine(Words{}), std::nullopt);
  // The blank forces quotes around this name, and the quote inside would then close it early. In
  // the next case the leading quote would be read as the opening one.
  EXPECT_EQ(platform::BuildCommandLine(Words{u"a \"b", u"x"}), std::nullopt);
  EXPECT_EQ(platform::BuildCommandLine(Words{u"\"ab", u"x"}), std::nullopt);
}

}  // namespace
