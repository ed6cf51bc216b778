// Replies of a device read into a command's tree.
#include <gtest/gtest.h>

#include <string>

#include "platform_testing/ansi_code_page.h"
#include "qel_cmd.h"
#include "tavxwire/tavxwire.h"
#include "xml_reply_reader.h"

namespace {

const char* const kTags[] = {"RESPONSE", "RESULT", "USER", "B", nullptr};
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string Reply(std::string_view body) { return std::string(kDeclaration) + std::string(body); }

TEST(XmlReplyTest, ReadsElementsTextsAndTagCodes) {
  CQelCmd command(kTags);
  ASSERT_TRUE(
      command.ParseResponse(Reply("<!-- device reply --><RESPONSE a=\"1\"  b='2'><RESULT>SUCCESS</result>"
                                  "<USER>  x   y  </USER><Other/><B /></RESPONSE>\r\n")));
  EXPECT_EQ(command.Current(), &command.Root());
  CXmlNode* response = command.FindFirst(0);
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->attr_, "a=\"1\" b='2'");
  ASSERT_EQ(response->ChildCount(), 4u);
  EXPECT_EQ(response->Child(0)->text_, "SUCCESS");
  EXPECT_EQ(response->Child(1)->text_, "x y");
  EXPECT_EQ(response->Child(2)->name_, "Other");
  EXPECT_EQ(response->Child(2)->tag_, -1);
  EXPECT_EQ(response->Child(3)->tag_, 3);
  EXPECT_EQ(response->Child(3)->ChildCount(), 0u);
  EXPECT_EQ(command.FindFirst(-1), response);
}

TEST(XmlReplyTest, KeepsCdataAsItIsAndDecodesEverythingElse) {
  CQelCmd command(kTags);
  ASSERT_TRUE(command.ParseResponse(
      Reply("<RESPONSE><RESULT><![CDATA[ a&amp;b ]]></RESULT><USER>&lt;&#x41;&#66;&quot;\xC3\xA9</USER>"
            "<B>text<RESULT/>mixed content is skipped</B></RESPONSE>")));
  EXPECT_EQ(command.FindFirst(1)->text_, " a&amp;b ");
  EXPECT_EQ(command.FindFirst(2)->text_, "<AB\"\xC3\xA9");
  EXPECT_EQ(command.FindFirst(3)->text_, "text");
}

// A character reference stands for a character, whatever its number: it arrives in the ANSI code
// page like the same character written out in UTF-8.
TEST(XmlReplyTest, CharacterReferencesBecomeTheirCharacters) {
  const struct {
    const char* reference;
    const char* utf8;
  } cases[] = {
      {"&#233;", "\xC3\xA9"},
      {"&#xE9;", "\xC3\xA9"},
      {"&#x3042;", "\xE3\x81\x82"},
      {"&#12354;", "\xE3\x81\x82"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#x7F;", "\x7F"},
      {"&#x80;", "\xC2\x80"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"&#65;&#x42;&amp;", "AB&"},
  };
  for (const auto& c : cases) {
    CQelCmd command(kTags);
    ASSERT_TRUE(command.ParseResponse(
        Reply(std::string("<RESPONSE a=\"") + c.reference + "\"><RESULT>" + c.reference + "</RESULT></RESPONSE>")))
        << c.reference;
    EXPECT_EQ(command.FindFirst(1)->text_, c.utf8) << c.reference;
    EXPECT_EQ(command.FindFirst(0)->attr_, std::string("a=\"") + c.utf8 + "\"") << c.reference;
  }
  platform_testing::ScopedAnsiCodePage windows1252(1252);
  CQelCmd command(kTags);
  ASSERT_TRUE(command.ParseResponse(Reply("<RESPONSE>&#233;\xC3\xA9&#x20AC;</RESPONSE>")));
  EXPECT_EQ(command.FindFirst(0)->text_, "\xE9\xE9\x80");
}

TEST(XmlReplyTest, RefusesMalformedRepliesWith160) {
  const char* const cases[] = {
      "",                         // nothing
      "<?xml version=\"1.0\"?>",  // a declaration alone: no element
      "<?xml version=\"1.0\">",   // declaration without "?" before ">"
      "< RESPONSE></RESPONSE>",   // blank after "<"
      "<RESPONSE></ RESPONSE>",   // blank after "</"
      "<1A></1A>",                // a name beginning with a digit
      "<RESPONSE></1A>",
      "<RESPONSE></>",                                     // no name
      "<RESPONSE><RESULT></RESPONSE>",                     // mismatched end tag
      "</RESPONSE>",                                       // end tag at the root
      "<RESPONSE><RESULT>x</RESULT>",                      // never closed (truncated)
      "<RESPONSE><RESULT>x</RESU",                         // cut inside a tag
      "<RESPONSE><RESULT><![CDATA[x</RESULT></RESPONSE>",  // CDATA never ends
      "<RESPONSE>&#0;</RESPONSE>",                         // NUL by reference
      "<RESPONSE>&bogus;</RESPONSE>",                      // unknown entity
      "<RESPONSE>a & b</RESPONSE>",                        // bare ampersand
      "<RESPONSE>&#x110000;</RESPONSE>",                   // beyond Unicode
      "<RESPONSE>&#xD800;</RESPONSE>",                     // a surrogate by reference
      "<RESPONSE>\xC3</RESPONSE>",                         // truncated UTF-8
      "<RESPONSE>\xC0\xAF</RESPONSE>",                     // overlong UTF-8
      "<RESPONSE>\xED\xA0\x80</RESPONSE>",                 // a surrogate
      "<RESPONSE a=\"\xFF\"></RESPONSE>",                  // invalid UTF-8 in a tag
      "<RESPONSE><=x></RESPONSE>",                         // "<" followed by no name
  };
  for (const char* body : cases) {
    CQelCmd command(kTags);
    EXPECT_FALSE(command.ParseResponse(body)) << body;
    EXPECT_EQ(command.GetError(), HTTPXML_ERROR_BAD_XML) << body;
  }
  CQelCmd command(kTags);
  const std::string withNul("<RESPONSE>a\0b</RESPONSE>", 24);
  EXPECT_FALSE(command.ParseResponse(withNul));
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_BAD_XML);
}

TEST(XmlReplyTest, BoundsSizeDepthAndElementCount) {
  const xwire::ReplyLimits limits{1024, 8, 16};
  CQelCmd command(kTags);
  EXPECT_FALSE(xwire::ReadXmlReply(command, std::string(2000, ' ') + "<A></A>", limits));
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_BAD_XML);

  std::string deep;
  for (int i = 0; i < 9; ++i) deep += "<A>";
  EXPECT_FALSE(xwire::ReadXmlReply(command, deep, limits));
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_BAD_XML);

  std::string wide = "<A>";
  for (int i = 0; i < 16; ++i) wide += "<B/>";
  EXPECT_FALSE(xwire::ReadXmlReply(command, wide + "</A>", limits));
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_BAD_XML);

  // With the default limits a very deep reply is refused, not followed down.
  std::string abyss;
  for (int i = 0; i < 100000; ++i) abyss += "<A>";
  EXPECT_FALSE(command.ParseResponse(abyss));
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_BAD_XML);
}

TEST(XmlReplyTest, ANewParseReplacesTheTreeAndClearsTheError) {
  CQelCmd command(kTags);
  EXPECT_FALSE(command.ParseResponse("<RESPONSE>"));
  ASSERT_TRUE(command.ParseResponse("<RESPONSE><RESULT>OK</RESULT></RESPONSE>"));
  EXPECT_EQ(command.GetError(), HTTPXML_ERROR_NONE);
  EXPECT_EQ(command.Root().ChildCount(), 1u);
}

}  // namespace
