// The popup text file as help authors write it, and what the reader refuses.
#include "popup_text.h"

#include <gtest/gtest.h>

#include "platform/text.h"

using namespace htmlhelp;

namespace {

// Feeds literal file contents to ParsePopupText and checks the two results it can give: topics
// keyed by number, or an error with no topics at all.
TEST(PopupText, ReadsNumberedTopics) {
  // Three topics remain: the first 2610 wins over the later copy, IDH_NAMED is skipped with its
  // text, and 7 is kept though empty. Blank lines around a text go, its indentation stays.
  const PopupTexts texts = ParsePopupText(
      "; the driver's popups\r\n\r\n.topic 2610\r\nFirst line\r\nsecond line\r\n\r\n"
      ".TOPIC  5020 \n\n  Indented.\n.topic IDH_NAMED\nskipped\n.topic 2610\nlater copy\n.topic 7\n");
  ASSERT_TRUE(texts.error.empty()) << texts.error;
  ASSERT_EQ(texts.topics.size(), 3u);
  EXPECT_EQ(platform::WideToUtf8(texts.topics.at(2610)), "First line\nsecond line");
  EXPECT_EQ(platform::WideToUtf8(texts.topics.at(5020)), "  Indented.");
  EXPECT_EQ(texts.topics.at(7), u"");
}

TEST(PopupText, DecodesTheAnsiCodePageOrUtf8AfterItsMark) {
  // Byte E9 is é only under a code page such as 1252; the marked input must ignore this setting.
  platform::SetAnsiCodePage(1252);
  EXPECT_EQ(ParsePopupText(".topic 1\nCaf\xE9").topics.at(1), u"Caf\u00e9");
  EXPECT_EQ(ParsePopupText("\xEF\xBB\xBF.topic 1\nCaf\xC3\xA9").topics.at(1), u"Caf\u00e9");
}

TEST(PopupText, RefusesMalformedFiles) {
  // One byte over the limit. It is also stray text, so the expected message shows that size is
  // checked first.
  const std::string tooLarge(kMaxPopupFile + 1, 'a');
  // The explicit length 12 keeps the bytes after the embedded zero.
  const struct {
    std::string bytes;
    const char* why;
  } cases[] = {
      {"stray text\n.topic 1\nx", "text before the first topic"},
      {".topic\nx", "a topic without an id"},
      {".topic 12ab\nx", "the topic id is not a number"},
      {".topic 99999999999\nx", "the topic id is not a number"},
      {std::string(".topic 1\nx\0y", 12), "binary data"},
      {tooLarge, "larger than 1 MB"},
  };
  for (const auto& c : cases) {
    const PopupTexts texts = ParsePopupText(c.bytes);
    EXPECT_NE(texts.error.find(c.why), std::string::npos) << c.why << ": " << texts.error;
    EXPECT_TRUE(texts.topics.empty()) << c.why;
  }
  EXPECT_TRUE(ParsePopupText("").error.empty());
  EXPECT_TRUE(ParsePopupText(".topicx 1\n").error.size() > 0);  // not a topic line: stray text
}

}  // namespace
