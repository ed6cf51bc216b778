/*
 * Checks LineSafeUtf8 against a table of UTF-16 inputs and their exact UTF-8 bytes, covering
 * replaced characters, kept non-ASCII text and the empty string.
 */
#include "linetext/line_safe_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineSafeUtf8Test, LineBreakersBecomeBlanksAndQuotesApostrophes) {
  // CR LF gives two blanks, not one; of an escape sequence only the ESC itself is replaced.
  const struct {
    std::u16string text;
    std::string line;
  } cases[] = {
      {u"Report.pdf", "Report.pdf"},
      {u"two\r\nlines", "two  lines"},
      {u"tab\there\x1B[0m", "tab here [0m"},
      {u"say \"hi\"", "say 'hi'"},
      {u"del\x7F c1\x85 nbsp\u00A0", "del  c1  nbsp\xC2\xA0"},  // NBSP is no control character
      {u"sep\u2028par\u2029end", "sep par end"},
      {u"Gr\u00FC\u00DFe \u65E5\u672C",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x97\xA5\xE6\x9C\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a pair stays one character
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(linetext::LineSafeUtf8(c.text), c.line);
}

}  // namespace
