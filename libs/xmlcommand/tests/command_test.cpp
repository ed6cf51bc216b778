// The command's element tree: building, searching, and the XML text it is written as.
#include <gtest/gtest.h>

#include <string>

#include "qel_cmd.h"
#include "tavxwire/tavxwire.h"
#include "xml_tree_writer.h"
#include "xwire_error.h"

namespace {

// A tag code is an index into this table. COMMAND stands at both 1 and 6 to test duplicates, and 5
// is an empty name. The null pointer ends the table and is not counted, so TagCount() is 7.
const char* const kTags[] = {"REQUEST", "COMMAND", "PARAM", "PASSWORD", "USER", "", "COMMAND", nullptr};
enum Tag { REQUEST, COMMAND, PARAM, PASSWORD, USER, EMPTY_NAME };

// With the default empty key, marked texts come out unscrambled.
std::string Written(const CQelCmd& command, std::string_view key = {},
                    xwire::MarkedText marked = xwire::MarkedText::Scramble) {
  CMemXmlFile out;
  xwire::WriteXmlTree(command.Root(), key, marked, out);
  return std::string(out.Bytes());
}

// BeginElement makes the new element current, while AddElement leaves the current one as it was,
// so COMMAND and PARAM become siblings. EndElement returns the element it closes and moves up to
// its parent.
TEST(CommandTest, BuildsElementsUnderTheCurrentOne) {
  CQelCmd command(kTags);
  EXPECT_EQ(command.TagCount(), 7);
  ASSERT_NE(command.BeginElement(REQUEST), nullptr);
  command.AddElement(COMMAND, "GETUSERLIST");
  command.BeginElement(PARAM);
  command.AddElementInt(USER, -5);
  command.AddElementHex(USER, 26, 0x304);
  EXPECT_EQ(command.EndElement()->name_, "PARAM");
  EXPECT_EQ(command.EndElement()->name_, "REQUEST");
  EXPECT_EQ(command.EndElement(), nullptr) << "the root is current";

  EXPECT_EQ(Written(command),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<REQUEST><COMMAND>GETUSERLIST</COMMAND><PARAM><USER>-5</USER><USER>0x001A</USER></PARAM></REQUEST>\r\n");
}

// Code 7 is one past the last index. A refused call must change neither the current element nor
// its children, or later elements would land in the wrong place.
TEST(CommandTest, RefusesTagCodesOutsideTheTableAndEmptyNames) {
  CQelCmd command(kTags);
  command.BeginElement(REQUEST);
  CXmlNode* before = command.Current();
  EXPECT_EQ(command.BeginElement(7), nullptr);
  EXPECT_EQ(command.BeginElement(-1), nullptr);
  EXPECT_EQ(command.AddElement(EMPTY_NAME, "x"), nullptr);
  EXPECT_EQ(command.Current(), before);
  EXPECT_EQ(before->ChildCount(), 0u);

  CQelCmd unnamed(nullptr);
  EXPECT_EQ(unnamed.TagCount(), 0);
  EXPECT_EQ(unnamed.AddElement(0, "x"), nullptr);
}

// The tree is REQUEST holding USER (with a nested USER), COMMAND and USER. A search moves the
// current element to its match, and FindNext goes on from there: into the children first, then
// past COMMAND to the last USER. A miss puts the current element back at the root.
TEST(CommandTest, FindsInDocumentOrderAndFallsBackToTheRoot) {
  CQelCmd command(kTags);
  command.BeginElement(REQUEST);
  CXmlNode* first = command.BeginElement(USER);
  CXmlNode* nested = command.AddElement(USER, "inner");
  command.EndElement();
  CXmlNode* other = command.AddElement(COMMAND, "c");
  CXmlNode* second = command.AddElement(USER, "outer");

  EXPECT_EQ(command.FindFirst(USER), first);
  EXPECT_EQ(command.FindNext(USER), nested) << "descendants come first";
  EXPECT_EQ(command.FindNext(USER), second);
  EXPECT_EQ(command.FindNext(USER), nullptr);
  EXPECT_EQ(command.Current(), &command.Root());
  EXPECT_EQ(command.FindNext(-1), nullptr) << "from the root FindNext gives up at once";

  EXPECT_EQ(command.FindFirst(COMMAND), other);
  // Code -1 matches any name. FindFirst starts over from the top, so it gives REQUEST although the
  // previous match was COMMAND.
  EXPECT_EQ(command.FindFirst(-1)->name_, "REQUEST");
  EXPECT_EQ(command.FindFirst(PASSWORD), nullptr);
}

// COMMAND is in the table at 1 and 6, and the search must settle on 1.
TEST(CommandTest, MatchesNamesWithoutCaseAndTheLowerIndexWins) {
  CQelCmd command(kTags);
  EXPECT_EQ(command.TagCodeOf("command"), COMMAND);
  EXPECT_EQ(command.TagCodeOf("Request"), REQUEST);
  EXPECT_EQ(command.TagCodeOf("UNKNOWN"), -1);
}

// The text tries to close its own element and open another. Its markup characters become entities
// and the control character 1 becomes a numeric reference, so it stays a single text.
TEST(CommandTest, EscapesCallerTextsSoTheyCannotChangeTheDocument) {
  CQelCmd command(kTags);
  command.BeginElement(REQUEST);
  command.AddElement(COMMAND, "</COMMAND><INJECTED>&x\x01");
  EXPECT_EQ(Written(command),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<REQUEST><COMMAND>&lt;/COMMAND&gt;&lt;INJECTED&gt;&amp;x&#x1;</COMMAND></REQUEST>\r\n");
}

TEST(CommandTest, WritesOnlyWellFormedAttributeTexts) {
  EXPECT_TRUE(xwire::IsSafeAttributeText("id=\"1\""));
  EXPECT_TRUE(xwire::IsSafeAttributeText("a='x > y' b = \"2\""));
  // The texts fail for different reasons: no name at the start, something other than a blank after
  // a pair, no quotes, "<" inside a value, no blank between pairs, a value without a name, and
  // blanks alone.
  for (const char* bad : {"><X", "id=\"1\"><X>", "id=1", "id=\"<\"", "a=\"1\"b=\"2\"", "\"x\"", " "})
    EXPECT_FALSE(xwire::IsSafeAttributeText(bad)) << bad;

  CQelCmd command(kTags);
  command.BeginElement(REQUEST)->attr_ = "version=\"2\"";
  EXPECT_NE(Written(command).find("<REQUEST version=\"2\"></REQUEST>"), std::string::npos);
  // Written raw, this would end the start tag early and open an element of its own.
  command.Current()->attr_ = "x=\"1\"><EVIL/";
  EXPECT_THROW(Written(command), xwire::Failure);
}

// Writes the same tree three ways. The key decides between plain and scrambled, and the mask wins
// even when a key is given.
TEST(CommandTest, MarkedTextsArePlainWithoutKeyScrambledWithOneAndMaskedInTheLog) {
  CQelCmd command(kTags);
  command.BeginElement(PARAM);
  command.AddElement(PASSWORD, "secret")->flags_ = kNodeEncrypt;
  command.AddElement(USER, "")->flags_ = kNodeEncrypt;

  EXPECT_NE(Written(command).find("<PASSWORD>secret</PASSWORD><USER></USER>"), std::string::npos);

  const std::string scrambled = Written(command, "34010420122636");
  EXPECT_EQ(scrambled.find("secret"), std::string::npos);
  // 10 is the length of "<PASSWORD>", so the slice starts at the first scrambled digit.
  const std::size_t start = scrambled.find("<PASSWORD>") + 10;
  const std::string digits = scrambled.substr(start, scrambled.find("</PASSWORD>") - start);
  EXPECT_EQ(digits.size(), 64u);
  EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // An empty marked text is scrambled too when there is a key.
  EXPECT_EQ(scrambled.find("<USER></USER>"), std::string::npos);

  const std::string masked = Written(command, "34010420122636", xwire::MarkedText::Mask);
  EXPECT_NE(masked.find("<PASSWORD>***</PASSWORD>"), std::string::npos);
  // The log must not show the scrambled form either, not just the plain text.
  EXPECT_EQ(masked.find(digits), std::string::npos);
}

// The scramble refuses this text of 33 characters, but it runs only when there is a key, so the
// same tree can be written before SetKeyText and not after. The writer throws; BuildRequest turns
// that into a false result and an error number.
TEST(CommandTest, APasswordTheScrambleRefusesFailsTheWrite) {
  CQelCmd command(kTags);
  command.AddElement(PASSWORD, std::string(33, 'a').c_str())->flags_ = kNodeEncrypt;
  EXPECT_THROW(Written(command, "34010420122636"), xwire::CodecFailure);
  EXPECT_TRUE(command.BuildXml()) << "no key yet: written plain";
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_NONE);
  command.SetKeyText("34010420122636");
  EXPECT_FALSE(command.BuildRequest());
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_BAD_XML);
  EXPECT_EQ(command.GetRequestLength(), 0u) << "the half-built buffers are freed";
}

// Fills every kind of state first, so that anything Reset missed would show. The file path and the
// parameter are checked indirectly, through the request built at the end.
TEST(CommandTest, ResetKeepsOnlyTheUserValueAndTheTable) {
  CQelCmd command(kTags);
  command.userValue_ = 42;
  command.AddElement(REQUEST, "x");
  command.AddParam("a", "1");
  command.SetFilePath("/nonexistent");
  command.SetKeyText("k");
  command.SetError(13);
  command.Reset();
  EXPECT_FALSE(command.HasElements());
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_NONE);
  EXPECT_TRUE(command.KeyText().empty());
  EXPECT_EQ(command.userValue_, 42);
  EXPECT_EQ(command.TagCount(), 7);
  EXPECT_TRUE(command.BuildRequest()) << "no file, no parameters: an empty form";
  EXPECT_EQ(command.GetRequestLength(), 0u);
}

}  // namespace
