/*
 * Draws text through DrawTextLayout into a recording target and compares the lines it was handed,
 * each with its top, with the lines worked out by hand. Each test first puts an ANSI code page in
 * force for its scope, then draws into a FixedWidthTarget, whose two character widths keep the
 * sums simple. Vertical coordinates fall down the page, so a box with its top at 100 has its lines
 * at 100, 90, 80 and so on.
 */
#include "leafwright/text_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform_testing/ansi_code_page.h"

namespace leafwright {
namespace {

constexpr UINT kUtf8 = 65001;
constexpr UINT kShiftJis = 932;

// Byte counts of characters by each code page's own lead bytes.
std::size_t Utf8Bytes(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }
std::size_t ShiftJisBytes(unsigned char lead) {
  // Bytes between the two lead ranges, such as the half-width katakana from 0xA1 to 0xDF, count as
  // single-byte characters.
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

// Every single-byte character 10 units wide, every other one 20; lines 10 high. Records each line
// drawn as "text@top".
struct FixedWidthTarget : TextLayoutTarget {
  std::function<std::size_t(unsigned char)> bytesOf = Utf8Bytes;
  std::vector<std::string> lines;

  int LineHeight() override { return 10; }
  int TextWidth(std::string_view text) override {
    int width = 0;
    // The walk reads lead bytes alone. A character cut off at the end of the text still counts as
    // 20, and the step past the end stops the loop without reading there.
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t bytes = bytesOf(static_cast<unsigned char>(text[i]));
      width += bytes == 1 ? 10 : 20;
      i += bytes;
    }
    return width;
  }
  void DrawLine(std::string_view text, const DocRect& rect) override {
    lines.push_back(std::string(text) + "@" + std::to_string(rect.top));
  }
};

using Lines = std::vector<std::string>;

TEST(TextLayout, LinesBrokenByCharacters) {
  platform_testing::ScopedAnsiCodePage utf8(kUtf8);
  struct Case {
    const char* name;
    std::string text;
    int width;
    int bottom;
    Lines lines;
  };
  // A line that fills the width exactly still fits: "aあ" is 10 + 20 = 30 and stays whole at width
  // 30, but breaks at 25. With bottom 75 the tops 100, 90 and 80 are drawn and the next would be
  // 70: "gh" is left out there, while a lone "g", which runs out of text before the line is full,
  // is drawn.
  const Case cases[] = {
      {"two lines by width", "abcdef", 30, 0, {"abc@100", "def@90"}},
      {"a character wider than the line stands alone", "ab", 5, 0, {"a@100", "b@90"}},
      {"a TAB at the start of a narrow box", "\tab", 50, 0, {"        @100", " ab@90"}},
      {"a TAB that fits", "a\tb", 200, 0, {"a        b@100"}},
      {"CR LF ends a line", "ab\r\ncd", 100, 0, {"ab\r@100", "cd@90"}},
      {"CR LF at the end leaves an empty last line", "ab\r\n", 100, 0, {"ab\r@100", "@90"}},
      {"a CR alone is a character", "a\rb", 100, 0, {"a\rb@100"}},
      {"double-byte characters kept whole", "aあい", 30, 0, {"aあ@100", "い@90"}},
      {"a double-byte character on each line", "aあい", 25, 0, {"a@100", "あ@90", "い@80"}},
      {"a wide character alone, CR LF after it: no blank line", "あ\r\nb", 15, 0, {"あ@100", "@90", "b@90"}},
      {"stops at the first line starting below the bottom", "abcdefgh", 20, 75, {"ab@100", "cd@90", "ef@80"}},
      {"a last line starting after the text ended is drawn below",
       "abcdefg",
       20,
       75,
       {"ab@100", "cd@90", "ef@80", "g@70"}},
      {"empty", "", 20, 0, {"@100"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FixedWidthTarget target;
    DrawTextLayout(target, {0, 100, test.width, test.bottom}, test.text);
    EXPECT_EQ(target.lines, test.lines);
  }
}

TEST(TextLayout, ShiftJisPairsAreNeverSplit) {
  platform_testing::ScopedAnsiCodePage shiftJis(kShiftJis);
  FixedWidthTarget target;
  // The measuring rule has to be changed along with the code page. Each pair is then 20 wide, so a
  // box of 25 holds one pair per line.
  target.bytesOf = ShiftJisBytes;
  // "あい表" in Shift-JIS; the last pair's trail byte is a backslash.
  DrawTextLayout(target, {0, 100, 25, 0}, "\x82\xa0\x82\xa2\x95\x5c");
  EXPECT_EQ(target.lines, (Lines{"\x82\xa0@100", "\x82\xa2@90", "\x95\x5c@80"}));
}

TEST(TextLayout, TheStoredTextKeepsItsTabs) {
  platform_testing::ScopedAnsiCodePage utf8(kUtf8);
  const std::string stored = "\tone\ttwo";
  FixedWidthTarget target;
  DrawTextLayout(target, {0, 100, 60, 0}, stored);
  EXPECT_EQ(stored, "\tone\ttwo");
  EXPECT_EQ(target.lines.front(), "        @100");
}

TEST(TextLayout, LinesAtTheEndOfTheCoordinateRangeDoNotOverflow) {
  platform_testing::ScopedAnsiCodePage utf8(kUtf8);
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  FixedWidthTarget target;
  // The third line would start below the lowest coordinate there is.
  DrawTextLayout(target, {0, kMin + 15, 10, kMin}, std::string(50, 'x'));
  // Width 10 holds one character per line. A third top would be kMin - 5, which does not fit in 32
  // bits, so drawing has to end with 48 characters left instead of wrapping round to a huge
  // positive top.
  EXPECT_EQ(target.lines, (Lines{"x@" + std::to_string(kMin + 15), "x@" + std::to_string(kMin + 5)}));
}

}  // namespace
}  // namespace leafwright
