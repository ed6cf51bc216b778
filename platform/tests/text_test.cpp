/*
 * Converts fixed texts between UTF-16 and the byte code pages, first through the platform helpers
 * and then through the Windows-named calls, and compares results, error codes and
 * default-character flags with literal tables. One round-trip table serves both the plain
 * conversion test and the threaded one, so a row must hold exactly in both directions. The page
 * behind CP_ACP is state of the whole process; the tests that change it or depend on it use the
 * fixture, which sets UTF-8 again. Case folding and the code point encoder come last.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"

using namespace std::string_literals;

namespace {

// Puts the process-wide code page back after a test that changes it.
class TextCodePage : public ::testing::Test {
 protected:
  void TearDown() override { ASSERT_TRUE(platform::SetAnsiCodePage(CP_UTF8)); }
};

struct Pair {
  UINT codePage;
  std::u16string wide;
  std::string bytes;
};

// Characters that each page holds, in both directions.
const Pair kRoundTrips[] = {
    {CP_UTF8, u"caf\u00e9 \u20ac", "caf\xC3\xA9 \xE2\x82\xAC"},
    {CP_UTF8, u"\u65e5\u672c\uff5e", "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\x9E"},
    {CP_UTF8, u"\U0001F600", "\xF0\x9F\x98\x80"},
    {1252, u"caf\u00e9 \u20ac", "caf\xE9 \x80"},
    {1252, u"\u0081\u008d\u008f\u0090\u009d", "\x81\x8D\x8F\x90\x9D"},  // undefined in 1252, kept as C1
    {932, u"\u65e5\u672c", "\x93\xFA\x96\x7B"},
    {932, u"\uff5e\uff3c\u2225", "\x81\x60\x81\x5F\x81\x61"},  // Windows' own mappings, not JIS
    {932, u"\uff71\uff72\uff9f", "\xB1\xB2\xDF"},              // half-width katakana, single bytes
    {932, u"C:\\", "C:\\"},                                    // 0x5C stays a backslash
    {1258, u"\u00e0b",
     "\xE0"
     "b"},  // a page iconv must flush at the end
};

TEST(Text, ConvertsBothWaysInEveryCodePage) {
  for (const Pair& p : kRoundTrips) {
    SCOPED_TRACE(p.codePage);
    EXPECT_EQ(platform::AnsiToWide(p.bytes, p.codePage), p.wide);
    // Starts true so that the EXPECT_FALSE below can pass only if WideToAnsi writes the flag.
    bool usedDefault = true;
    EXPECT_EQ(platform::WideToAnsi(p.wide, p.codePage, &usedDefault), p.bytes);
    EXPECT_FALSE(usedDefault);
    if (p.codePage == CP_UTF8) {
      EXPECT_EQ(platform::Utf8ToWide(p.bytes), p.wide);
      EXPECT_EQ(platform::WideToUtf8(p.wide), p.bytes);
    }
  }
}

TEST(Text, FieldTextStopsAtTheFirstNulOrTheFieldsEnd) {
  // The units after the NUL are leftovers in a fixed-size field and must not show in the text.
  const WCHAR ended[6] = {u'a', u'b', 0, u'c', u'd', u'e'};
  const WCHAR full[3] = {u'x', u'y', u'z'};  // no NUL: the text is the whole field
  const WCHAR empty[2] = {};
  EXPECT_EQ(platform::FieldText(ended), u"ab");
  EXPECT_EQ(platform::FieldText(full), u"xyz");
  EXPECT_EQ(platform::FieldText(empty), u"");
}

TEST(Text, InvalidInputBecomesReplacementCharacters) {
  // One U+FFFD stands for each longest valid beginning, not for each byte. E6 97 before A is such
  // a beginning, so two bytes give one U+FFFD and the A is kept. A0 cannot follow ED, so in ED A0
  // 80 each byte stands alone and gives its own.
  const struct {
    UINT codePage;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {CP_UTF8, "a\xC3", u"a\ufffd"},  // cut off at the end
      {CP_UTF8,
       "\xE6\x97"
       "A",
       u"\ufffdA"},                                                // one subpart, then go on
      {CP_UTF8, "\xC0\x80", u"\ufffd\ufffd"},                      // overlong
      {CP_UTF8, "\xED\xA0\x80", u"\ufffd\ufffd\ufffd"},            // an encoded surrogate
      {CP_UTF8, "\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},  // above U+10FFFF
      {CP_UTF8, "\xFF\n", u"\ufffd\n"},
      {932, "\x81", u"\ufffd"},  // lead byte without a trail byte
      {932,
       "\x81\n"
       "A",
       u"\ufffd\nA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // In page 932 a newline cannot be a trail byte, so 81 0A must give U+FFFD and still keep the
    // newline.
    EXPECT_EQ(platform::AnsiToWide(c.bytes, c.codePage), c.wide);
  }
}

TEST(Text, UnmappableCharactersBecomeTheDefaultCharacter) {
  // The default is a question mark in the other pages and the three bytes EF BF BD in UTF-8. A
  // proper surrogate pair is one character and gives one default; two surrogates in the wrong
  // order are two errors and give six bytes.
  const struct {
    UINT codePage;
    std::u16string wide;
    std::string bytes;
  } cases[] = {
      {1252, u"\u65e5x", "?x"},
      {1252, u"\U0001F600", "?"},  // one character, one default character
      {932, u"\u00e9", "?"},
      {1252,
       u"a\xd800"
       u"b",
       "a?b"},  // unpaired surrogates
      {932, u"\xdc00", "?"},
      {CP_UTF8,
       u"a\xd800"
       u"b",
       "a\xEF\xBF\xBD"
       "b"},
      {CP_UTF8, u"\xdc00\xd800", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a pair in the wrong order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    // Starts false in every row, so a true value can come only from this row's call.
    bool usedDefault = false;
    EXPECT_EQ(platform::WideToAnsi(c.wide, c.codePage, &usedDefault), c.bytes);
    EXPECT_TRUE(usedDefault);
  }
}

TEST_F(TextCodePage, ProcessCodePageDrivesCpAcp) {
  EXPECT_EQ(platform::GetAnsiCodePage(), CP_UTF8);
  EXPECT_EQ(platform::WideToAnsi(u"\u00e9"), "\xC3\xA9");
  // The same call without a page argument now answers differently: U+00E9 took two bytes under
  // UTF-8 and takes one under 1252.
  ASSERT_TRUE(platform::SetAnsiCodePage(1252));
  EXPECT_EQ(platform::WideToAnsi(u"\u00e9"), "\xE9");
  ASSERT_TRUE(platform::SetAnsiCodePage(932));
  EXPECT_EQ(platform::AnsiToWide("\x93\xFA"), u"\u65e5");
  // The Windows-named call has to follow the setting too: 93 FA is one double-byte character in
  // page 932, so the size query gives 1.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x93\xFA", 2, nullptr, 0), 1);

  // CP_ACP means the current page and so cannot be set as that page. A refused call must leave the
  // earlier setting, 932, in place.
  EXPECT_FALSE(platform::SetAnsiCodePage(CP_ACP));
  EXPECT_FALSE(platform::SetAnsiCodePage(59999));
  EXPECT_EQ(platform::GetAnsiCodePage(), 932u);

  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(platform::AnsiToWide("x", 59999), u"");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Text, ConvertersAreSafeAcrossThreads) {
  std::vector<std::thread> threads;
  // Each thread writes its own element, and the counts are read after the joins, so no lock is
  // needed.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 300; ++i) {
        // The offset t puts the threads on different rows at the same step, so several pages are
        // in use at once; 300 steps pass over the ten rows thirty times.
        const Pair& p = kRoundTrips[(t + i) % std::size(kRoundTrips)];
        if (platform::AnsiToWide(p.bytes, p.codePage) != p.wide) ++failures[t];
        if (platform::WideToAnsi(p.wide, p.codePage) != p.bytes) ++failures[t];
        // A trailing 81 is invalid or unfinished and must end as U+FFFD, except in page 1252,
        // which passes it through as U+0081. The next step then shows that no half-read byte
        // carries over into another conversion.
        if (platform::AnsiToWide(p.bytes + "\x81", p.codePage).back() != u'\ufffd' && p.codePage != 1252) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

TEST(Text, MultiByteToWideCharKeepsTheWindowsCallRules) {
  const char* text = "\xE6\x97\xA5\xE6\x9C\xAC";  // two characters in six bytes
  WCHAR out[8] = {};
  // Size query, then the conversion; -1 counts and converts the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 6, nullptr, 0), 2);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, 8), 3);
  EXPECT_EQ(std::u16string(out), u"\u65e5\u672c");

  // Each row must return 0 and set its error. The two buffer rows are one unit short: 2 units into
  // 1, and 3 with the terminator into 2. The strict rows pass no buffer, so the size query itself
  // has to find the bad bytes. A length of 0 is an error, not an empty text.
  const struct {
    UINT codePage;
    DWORD flags;
    const char* text;
    int length;
    WCHAR* out;
    int outSize;
    DWORD error;
  } failures[] = {
      {CP_UTF8, 0, text, 6, out, 1, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, 0, text, -1, out, 2, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", 2, nullptr, 0, ERROR_NO_UNICODE_TRANSLATION},
      {932, MB_ERR_INVALID_CHARS, "\x81", 1, nullptr, 0, ERROR_NO_UNICODE_TRANSLATION},
      {CP_UTF8, 0, nullptr, 1, out, 8, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, text, 0, out, 8, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, text, 6, nullptr, 8, ERROR_INVALID_PARAMETER},
      {CP_UTF8, 0, text, 6, out, -1, ERROR_INVALID_PARAMETER},
      {59999, 0, text, 6, out, 8, ERROR_INVALID_PARAMETER},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.error);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MultiByteToWideChar(f.codePage, f.flags, f.text, f.length, f.out, f.outSize), 0);
    EXPECT_EQ(GetLastError(), f.error);
  }
  // The 1252 bytes Windows passes through are no error even when strict.
  EXPECT_EQ(MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, "\x81", 1, out, 8), 1);
  EXPECT_EQ(out[0], u'\u0081');
}

TEST_F(TextCodePage, WideCharToMultiByteKeepsTheWindowsCallRules) {
  const WCHAR* text = u"\u65e5\u672c";
  char out[8] = {};
  // Two double-byte characters make 4 bytes; a length of -1 adds the terminator and makes 5.
  EXPECT_EQ(WideCharToMultiByte(932, 0, text, 2, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(932, 0, text, -1, nullptr, 0, nullptr, nullptr), 5);
  EXPECT_EQ(WideCharToMultiByte(932, 0, text, -1, out, 8, nullptr, nullptr), 5);
  EXPECT_EQ(std::string(out), "\x93\xFA\x96\x7B");

  // The caller's default character, and whether it was used.
  BOOL usedDefault = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, u"a\u65e5", 2, out, 8, "*", &usedDefault), 2);
  EXPECT_EQ(std::string(out, 2), "a*");
  EXPECT_EQ(usedDefault, TRUE);
  // The flag is still TRUE from the call above, so FALSE shows that it is also written when no
  // default was needed.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"ab", 2, out, 8, "*", &usedDefault), 2);
  EXPECT_EQ(usedDefault, FALSE);

  // outSize must stay within the 8 bytes of out. The buffer rows are one byte short again: 3 for 4
  // bytes, and 4 for 5.
  const struct {
    UINT codePage;
    const WCHAR* text;
    int length;
    int outSize;
    const char* defaultChar;
    BOOL* used;
    DWORD error;
  } failures[] = {
      {932, text, 2, 3, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
      {932, text, -1, 4, nullptr, nullptr, ERROR_INSUFFICIENT_BUFFER},
      {CP_UTF8, text, 2, 8, "?", nullptr, ERROR_INVALID_PARAMETER},  // UTF-8 takes no default
      {CP_UTF8, text, 2, 8, nullptr, &usedDefault, ERROR_INVALID_PARAMETER},
      {932, nullptr, 2, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {932, text, 0, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
      {59999, text, 2, 8, nullptr, nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.error);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(WideCharToMultiByte(f.codePage, 0, f.text, f.length, out, f.outSize, f.defaultChar, f.used), 0);
    EXPECT_EQ(GetLastError(), f.error);
  }

  // Through CP_ACP the default character arguments are accepted, whatever the page.
  usedDefault = FALSE;
  // The current page is UTF-8 here, so the lone surrogate becomes three bytes. The same flag
  // pointer is refused in the table above, where CP_UTF8 is named outright.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\xd800", 1, out, 8, nullptr, &usedDefault), 3);
  EXPECT_EQ(usedDefault, TRUE);
}

TEST(Text, CaseInsensitiveNamesFoldEachUnit) {
  const struct {
    std::u16string a, b;
    int sign;
  } cases[] = {
      {u"Section", u"SECTION", 0},
      {u"caf\u00e9", u"CAF\u00c9", 0},
      {u"\u0434\u043e\u043c", u"\u0414\u041e\u041c", 0},  // Cyrillic
      {u"\u65e5\u672c", u"\u65e5\u672c", 0},
      {u"a", u"B", -1},  // ordered without regard to case
      {u"ab", u"A", 1},
      {u"", u"x", -1},
      {u"\xd83d\xde00", u"\xd83d\xde01", -1},  // surrogates compare as they are
  };
  for (const auto& c : cases) {
    const int r = platform::CompareNoCase(c.a, c.b);
    // Only the sign of the result is compared; its size is left open.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << testing::PrintToString(c.a);
    EXPECT_EQ(-platform::CompareNoCase(c.b, c.a) > 0, c.sign > 0);
  }
  // U+00DF has no upper-case form of a single unit, so it stays as it is, and surrogates pass
  // through unchanged.
  EXPECT_EQ(platform::ToUpper(u"stra\u00dfe \u00e9\u0434 \xd83d\xde00"), u"STRA\u00dfE \u00c9\u0414 \xd83d\xde00");
  EXPECT_EQ(platform::ToLower(u"\u00c4\u00d6\u00dc ABC"), u"\u00e4\u00f6\u00fc abc");
  EXPECT_EQ(platform::WideLength(u"abc"), 3u);
  EXPECT_EQ(platform::WideLength(u""), 0u);
}

// The encoder at each length boundary, checked against the encoding of the same text by the
// UTF-16 converter.
TEST(Text, AppendUtf8EncodesEachLengthAtItsBoundaries) {
  // The values are the last and first of neighbouring lengths: 7F takes one byte and 80 two, 7FF
  // two and 800 three, FFFF three and 10000 four.
  for (const char32_t c : {U'\x01', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    // The x shows that the encoder appends and does not replace what is already there.
    std::string out = "x";
    platform::AppendUtf8(out, c);
    std::u16string wide;
    if (c < 0x10000) {
      wide = std::u16string(1, static_cast<char16_t>(c));
    } else {
      // U+10FFFF becomes DBFF DFFF. The low half can use c itself because subtracting 10000 leaves
      // the low ten bits alone.
      wide = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
    }
    EXPECT_EQ(out, "x" + platform::WideToUtf8(wide)) << static_cast<unsigned>(c);
  }
}

}  // namespace
