/*
 * Checks that the text helpers act on ASCII alone: trimming, case mapping, comparison and the
 * search for control characters leave bytes from 0x80 up as they are. UTF-8 sequences therefore
 * stay whole, even where a single byte would be a letter in Latin-1.
 */
#include "platform/ascii.h"

#include <gtest/gtest.h>

using platform::AsciiEqualsNoCase;
using platform::AsciiStartsWithNoCase;
using platform::AsciiTrim;

TEST(Ascii, TrimTakesOnlyTheGivenBlanksFromBothEnds) {
  // kAsciiBlanks leaves out CR and LF, as the second row shows; the third row passes them in
  // explicitly.
  const struct {
    std::string_view text, blanks, trimmed;
  } cases[] = {
      {"  a b \t", platform::kAsciiBlanks, "a b"},
      {"\r\nvalue\r\n", platform::kAsciiBlanks, "\r\nvalue\r\n"},
      {" \tvalue \r\n", " \t\r\n", "value"},
      {" \t ", platform::kAsciiBlanks, ""},
      {"", platform::kAsciiBlanks, ""},
      {"\xC2\xA0x\xC2\xA0", platform::kAsciiBlanks, "\xC2\xA0x\xC2\xA0"},  // no-break space is no blank
  };
  for (const auto& c : cases) EXPECT_EQ(AsciiTrim(c.text, c.blanks), c.trimmed) << c.text;
}

TEST(Ascii, OnlyAsciiLettersChangeCase) {
  // The neighbours of the letter ranges, and UTF-8 and Latin-1 letters, stay as they are.
  const std::string text = "@AZ[`az{ \xC3\xA4\xC3\x84 \xE4\xC4 9";
  EXPECT_EQ(platform::AsciiToLower(text), "@az[`az{ \xC3\xA4\xC3\x84 \xE4\xC4 9");
  EXPECT_EQ(platform::AsciiToUpper(text), "@AZ[`AZ{ \xC3\xA4\xC3\x84 \xE4\xC4 9");
}

TEST(Ascii, ComparesWithoutRegardToAsciiCase) {
  // @ and ` differ by 0x20, as do [ and {, just like a capital and its small letter. A comparison
  // that merely ignored that bit would call them equal.
  const struct {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Content-Type", "content-TYPE", true},
      {"", "", true},
      {"basic", "basic ", false},
      {"@", "`", false},
      {"[", "{", false},
      {"\xE4", "\xC4", false},
      {"\xC3\xA4", "\xC3\x84", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AsciiEqualsNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(AsciiEqualsNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
  EXPECT_TRUE(AsciiStartsWithNoCase("@pjl SET", "@PJL"));
  EXPECT_TRUE(AsciiStartsWithNoCase("x", ""));
  EXPECT_FALSE(AsciiStartsWithNoCase("@PJ", "@PJL"));
  EXPECT_FALSE(AsciiStartsWithNoCase(" @PJL", "@PJL"));
}

TEST(Ascii, FindsControlCharactersOnly) {
  using namespace std::string_view_literals;
  // The sv suffix takes the length from the literal, so the zero byte in a\0b is part of the text
  // and not its end.
  for (const std::string_view text : {"a\rb"sv, "\n"sv, "x\ty"sv, "\x7F"sv, "a\0b"sv, "\x1F"sv})
    EXPECT_TRUE(platform::AsciiHasControl(text)) << text;
  for (const std::string_view text : {""sv, "GET /a?b=%0D HTTP/1.0"sv, "\xC3\xA9 \x80\xFF"sv, "~ !"sv})
    EXPECT_FALSE(platform::AsciiHasControl(text)) << text;
  // Each control byte gets its own mark, so CR LF becomes two.
  EXPECT_EQ(platform::AsciiReplaceControl("a\r\nb\x7F\t\xC3\xA9"sv), "a??b??\xC3\xA9");
  EXPECT_EQ(platform::AsciiReplaceControl("x\0y"sv, '_'), "x_y");
}
