// Replies of a device read into a command's tree.
#include <gtest/gtest.h>

#include <string>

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
