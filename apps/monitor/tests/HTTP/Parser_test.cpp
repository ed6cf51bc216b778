// The reply reader over documents parsed by the XML command library.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "HTTP/Errors.h"
#include "HTTP/Parser.h"

namespace Watchpost::HTTP::XML {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

Parser Parsed(const std::string& text) {
  Parser parser;
  // EXPECT is used because ASSERT returns without a value, which a function returning a Parser
  // cannot do.
  EXPECT_TRUE(parser.Parse(Bytes(text))) << text;
  return parser;
}

TEST(ParserTest, PathWalkFindsTheFirstMatchOfEachLevelWhateverTheCase) {
  const Parser three = Parsed(
      "<rss><channel><title>t</title><item><guid>1</guid></item><item><guid>2</guid></item>"
      "<item><guid>3</guid></item></channel></rss>");
  const auto root = three.Find("CHANNEL");
  ASSERT_NE(root, Parser::Iterator());
  // A walk starts with the children of its start node, so the test climbs from CHANNEL to the rss
  // element in order to have CHANNEL as the first step.
  const auto rss = Parser::Iterator(Node(HttpXmlNodeGetParent(root->Get())));
  const auto item = Find({"CHANNEL", "ITEM"}, rss);
  ASSERT_NE(item, Parser::Iterator());
  EXPECT_EQ(item->GetTag(), "ITEM");
  // Indexes count from 0 and include all siblings: the title is 0, so the first item is 1.
  EXPECT_EQ(item.Index(), 1) << "its place among its siblings, so that iterating goes on from it";
  EXPECT_EQ(Find({"GUID"}, std::next(item))->GetString(), "2");
  EXPECT_EQ(Find({"GUID"}, item)->GetString(), "1");
  EXPECT_EQ(Find({"guid"}, item), Parser::Iterator()) << "names are the table's, compared exactly";
  EXPECT_EQ(Find({"CHANNEL"}, root), Parser::Iterator()) << "the start itself is never compared";

  const Parser none = Parsed("<rss><channel><title>t</title></channel></rss>");
  const auto noneRoot = Parser::Iterator(Node(HttpXmlNodeGetParent(none.Find("CHANNEL")->Get())));
  // CHANNEL matches but has no ITEM below it, and a partly matched path gives the end iterator.
  // Starting from the end iterator, as in the next check, gives it too.
  EXPECT_EQ(Find({"CHANNEL", "ITEM"}, noneRoot), Parser::Iterator());
  EXPECT_EQ(Find({"CHANNEL", "ITEM"}, Parser::Iterator()), Parser::Iterator());
}

TEST(ParserTest, IteratorsWalkSiblingsAndEndPastTheLast) {
  const Parser parser = Parsed("<RESPONSE><A>0</A><B>1</B><C>2</C><D>3</D></RESPONSE>");
  const HXMLNODE response = parser.Find("RESPONSE")->Get();
  // Child 2 is the C element, so one step forward reaches D and the next one passes the end.
  Parser::Iterator third(Node(HttpXmlNodeGetChild(response, 2)));
  EXPECT_EQ(third.Index(), 2);
  ++third;
  ASSERT_NE(third, Parser::Iterator());
  EXPECT_EQ(third->GetString(), "3");
  EXPECT_EQ(third->GetTag(), "") << "an element outside the table has the empty tag";
  EXPECT_EQ(Find({"D"}, Parser::Iterator(Node(response))), Parser::Iterator()) << "and is never matched";
  // A has a name in the table, so the first element with an empty tag is B, whose text is "1".
  const auto unnamed = Find({""}, Parser::Iterator(Node(response)));
  ASSERT_NE(unnamed, Parser::Iterator()) << "but by the empty name";
  EXPECT_EQ(unnamed->GetString(), "1");
  ++third;
  EXPECT_EQ(third, Parser::Iterator());

  std::vector<std::string> texts;
  // A default-constructed iterator serves as the end for any list of siblings.
  for (auto it = Parser::Iterator(Node(HttpXmlNodeGetChild(response, 0))); it != Parser::Iterator(); ++it)
    texts.push_back(it->GetString());
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(ParserTest, NumbersAndTextsAreReadOrRefused) {
  const Parser parser = Parsed("<RESPONSE><COUNT>42</COUNT><TITLE>4x</TITLE><LINK/></RESPONSE>");
  EXPECT_EQ(parser.Find("COUNT")->GetDecimal(), 42);
  // The whole text must be a number: "4x" is refused and not read as 4, and an empty element is
  // refused and not read as 0. A missing element is no error and gives the end iterator.
  EXPECT_THROW(parser.Find("TITLE")->GetDecimal(), InvalidContentType);
  EXPECT_THROW(parser.Find("LINK")->GetDecimal(), InvalidContentType);
  EXPECT_EQ(parser.Find("GUID"), Parser::Iterator());
}

TEST(ParserTest, AnEmptyBufferLeavesTheTreeAlone) {
  Parser parser = Parsed("<RESPONSE><RESULT>SUCCESS</RESULT></RESPONSE>");
  // Parse returns false for an empty buffer before touching the tree, so the earlier reply can
  // still be read. Text with an unclosed element is reported as false too.
  EXPECT_FALSE(parser.Parse({}));
  EXPECT_EQ(parser.Find("RESULT")->GetString(), "SUCCESS");
  EXPECT_FALSE(parser.Parse(Bytes("<RESPONSE>")));
}

TEST(ParserTest, StartTagAttributesAreReadFromTheLibrarysAttributeText) {
  const Parser parser =
      Parsed("<DESCRIPTION><a href=\"/thumb.cgi?id=7\" class=\"x\"><img src=\"i\"/></a></DESCRIPTION>");
  const AttributeMap attributes = parser.Find("A")->GetAttributes();
  // Only the element's own attributes are returned; the src of the nested img does not appear.
  EXPECT_EQ(attributes, (AttributeMap{{"class", "x"}, {"href", "/thumb.cgi?id=7"}}));
  EXPECT_TRUE(parser.Find("DESCRIPTION")->GetAttributes().empty());
}

TEST(ParseAttributesTest, Cases) {
  const struct {
    const char* text;
    AttributeMap expected;
  } cases[] = {
      {"href=\"fax.jpg\"  alt = \"  two   words \"", {{"alt", "two words"}, {"href", "fax.jpg"}}},
      {"border=1 src=\"a.png\"", {{"src", "a.png"}}},
      {"a=\"\" b='x' c=\"y\"", {{"c", "y"}}},
      {"a=\"1\" a=\"2\"", {{"a", "2"}}},
      {"x-y=\"1\"", {{"y", "1"}}},
      {"a=\" b=\"c\"", {{"a", "b="}}},
      {"tab\t=\t\"v\tw\nz\"", {{"tab", "v w z"}}},
      {"open=\"never closed", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAttributes(c.text), c.expected) << c.text;
}

TEST(ParseAttributesTest, LongTextIsScannedWithoutRecursion) {
  // A scanner that recurses per character runs out of stack here.
  std::string text(4u << 20, 'a');
  text += "=\"" + std::string(1u << 20, 'v') + "\"";
  const AttributeMap attributes = ParseAttributes(text);
  ASSERT_EQ(attributes.size(), 1u);
  EXPECT_EQ(attributes.begin()->second.size(), 1u << 20);
  // A long run of equals signs and quotes without any name must give an empty map, again without
  // deep recursion.
  EXPECT_TRUE(ParseAttributes(std::string(1u << 20, '=') + std::string(1u << 20, '"')).empty());
}

}  // namespace
}  // namespace Watchpost::HTTP::XML
