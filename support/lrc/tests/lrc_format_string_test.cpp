/*
 * Checks the text LrcGetStringW builds from a stored entry: where the & goes, when the accelerator
 * is appended in parentheses, and where the marks stand relative to a menu text's shortcut part.
 * All cases share one file. Each entry gets an id from its position, and the same id fetches the
 * result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lrc/lrc_file.h"
#include "lrc_test_support.h"
#include "lrc_testing/lrc_writer.h"

namespace {

using lrc_test::Take;
using lrc_testing::Entry;

constexpr BYTE kAccel = lrc::kFlagAccelerator;
constexpr BYTE kColon = lrc::kFlagColon;
constexpr BYTE kDots = lrc::kFlagEllipsis;
constexpr BYTE kBlank = lrc::kFlagBlank;
constexpr BYTE kParen = lrc::kFlagAcceleratorInParentheses;
// Only this kind splits its text at the TAB; in other texts the TAB is an ordinary character and
// the marks go to the very end.
constexpr WORD kMenu = lrc::kKindMenuText;

// Designated initializers leave fields at their defaults, so a case names only what matters to it.
struct Case {
  const char* what;
  Entry entry;  // its id is set from the case's position
  std::u16string expected;
};

// The upper-case letter is looked for first: in "Save As" with letter a, the A at index 5 wins
// over the a at index 1. "Exit" has no X, so its x is marked instead. With neither, the upper-case
// letter is appended, as in "Open(&X)". The longest result, "Abc(&Z) ...:", takes 3 + 4 + 1 + 3 +
// 1 = 12 units before its zero.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"upper-case occurrence wins over an earlier lower-case one",
       {.text = u"Save As", .flags = kAccel | kDots, .letter = u'a'},
       u"Save &As..."},
      {"accelerator in parentheses",
       {.text = u"Save As", .flags = kAccel | kDots | kParen, .letter = u'a'},
       u"Save As(&A)..."},
      {"menu text keeps its shortcut text at the end",
       {.text = u"Open\tCtrl+O", .kind = kMenu, .flags = kAccel | kDots, .letter = u'o'},
       u"&Open...\tCtrl+O"},
      {"a plain text has no shortcut part",
       {.text = u"Open\tCtrl+O", .flags = kAccel | kDots, .letter = u'o'},
       u"&Open\tCtrl+O..."},
      {"letter missing from the head",
       {.text = u"Open\tCtrl+O", .kind = kMenu, .flags = kAccel | kDots, .letter = u'x'},
       u"Open(&X)...\tCtrl+O"},
      {"menu text without TAB", {.text = u"Open", .kind = kMenu, .flags = kAccel | kDots, .letter = u'o'}, u"&Open..."},
      {"an & after the TAB does not count",
       {.text = u"Open\tCtrl+&O", .kind = kMenu, .flags = kAccel, .letter = u'o'},
       u"&Open\tCtrl+&O"},
      {"text that marks its own accelerator",
       {.text = u"Fi&le", .flags = kAccel | kParen | kColon, .letter = u'x'},
       u"Fi&le:"},
      {"empty text", {.text = u"", .flags = kAccel, .letter = u'x'}, u"(&X)"},
      {"parentheses even when the letter occurs",
       {.text = u"Open", .flags = kAccel | kParen, .letter = u'o'},
       u"Open(&O)"},
      {"only a lower-case occurrence", {.text = u"Exit", .flags = kAccel, .letter = u'X'}, u"E&xit"},
      {"letter 0 means none", {.text = u"Open", .flags = kAccel | kColon, .letter = 0}, u"Open:"},
      {"letter without the flag is ignored", {.text = u"Open", .letter = u'o'}, u"Open"},
      {"marks in their order", {.text = u"Name", .flags = kBlank | kDots | kColon}, u"Name ...:"},
      {"letter outside ASCII", {.text = u"\u00C4ndern", .flags = kAccel, .letter = u'\u00E4'}, u"&\u00C4ndern"},
      {"text ends at its first NUL", {.text = std::u16string(u"Ab\0\tcd", 6), .kind = kMenu, .flags = kDots}, u"Ab..."},
      // Without a NUL in its size the text fills it; with every mark added this is the longest result.
      {"text without NUL and every mark",
       {.text = u"Abc", .flags = kAccel | kBlank | kDots | kColon, .letter = u'z', .terminate = false},
       u"Abc(&Z) ...:"},
      // The letter and text may lie at odd offsets of the file.
      {"odd extra size", {.text = u"Odd", .flags = kAccel, .letter = u'd', .extraTail = "x"}, u"O&dd"},
  };
  return cases;
}

TEST(LrcFormatString, FormatsAcceleratorsAndMarksByteForByte) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < Cases().size(); ++i) {
    entries.push_back(Cases()[i].entry);
    // Ids must differ, because the first of two equal ids wins and a case would then read
    // another's text.
    entries.back().id = static_cast<DWORD>(100 + i);
  }
  auto file = lrc_test::OpenBytes(lrc_testing::SimpleFile(entries));
  // One malformed entry makes the whole file unreadable, so no case could be checked after a
  // failure here.
  ASSERT_NE(file, nullptr);
  for (std::size_t i = 0; i < Cases().size(); ++i)
    EXPECT_EQ(Take(lrc::LrcGetStringW(file.get(), static_cast<DWORD>(100 + i))), Cases()[i].expected)
        << Cases()[i].what;
}

}  // namespace
