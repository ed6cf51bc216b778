// The engine's code page services on the platform's ANSI code page.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "platformgdi/ddi.h"
#include "platform_testing/ansi_code_page.h"

namespace {

TEST(CodePageTest, ConvertsOnThePlatformCodePage) {
  platform_testing::ScopedAnsiCodePage page(932);
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(ansi, 932);
  EXPECT_EQ(oem, 932);
  char sjis[] =
      "\x82\xa0"
      "A";  // HIRAGANA A, then A
  WCHAR wide[4] = {};
  ULONG bytes = 0;
  EngMultiByteToUnicodeN(wide, sizeof wide, &bytes, sjis, 3);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(wide[0], u'\u3042');
  EXPECT_EQ(wide[1], u'A');
  char narrow[3] = {};
  EngUnicodeToMultiByteN(narrow, 1, &bytes, wide, 4);  // the double-byte character does not fit whole
  EXPECT_EQ(bytes, 0u);
  EngUnicodeToMultiByteN(narrow, 3, &bytes, wide, 4);
  EXPECT_EQ(bytes, 3u);
  EXPECT_EQ(std::string(narrow, 3), std::string(sjis, 3));
}

TEST(CodePageTest, WideCharToMultiByteOnAGivenPage) {
  WCHAR text[] = u"\u00e9t\u00e9";
  char out[8] = {};
  EXPECT_EQ(EngWideCharToMultiByte(1252, text, 6, out, sizeof out), 3);
  EXPECT_EQ(std::string(out, 3), "\xe9t\xe9");
  EXPECT_EQ(EngWideCharToMultiByte(1252, text, 6, out, 2), -1);
}

}  // namespace
