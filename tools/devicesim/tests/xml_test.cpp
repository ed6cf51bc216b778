/*
 * Checks the XML reader and writer apart, then against each other. Reading must decode references
 * and CDATA, drop indentation and refuse malformed or oversized input with a reason. Writing must
 * give the exact bytes of a device answer and escape whatever a reader would alter, so that a
 * written tree reads back the same.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim/xml_reader.h"
#include "devicesim/xml_writer.h"

namespace devicesim {
namespace {

Element MustParse(const std::string& text) {
  std::string error;
  auto root = ParseXml(text, error);
  EXPECT_TRUE(root) << error;
  // After a failed parse the caller gets an empty element, so its own checks fail one by one
  // instead of the test reading a missing value.
  return root.value_or(Element());
}

TEST(DevicesimXmlReaderTest, ReadsNamesAttributesAndDecodedTexts) {
  const Element root = MustParse(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<JOB id=\"7\" kind='a&amp;b'>\r\n"
      "  <COMMAND>LIST</COMMAND>\r\n"
      "  <PARAM><NAME>A&#x20;&lt;B&gt;&#x20;</NAME><DATA><![CDATA[ x&y ]]></DATA><EMPTY/></PARAM>\r\n"
      "</JOB>\r\n");
  EXPECT_EQ(root.name, "JOB");
  ASSERT_EQ(root.attributes.size(), 2u);
  EXPECT_EQ(root.attributes[0], (std::pair<std::string, std::string>{"id", "7"}));
  EXPECT_EQ(root.Attribute("kind"), "a&b");
  EXPECT_EQ(root.text, "") << "indentation between children is not text";
  EXPECT_EQ(root.ChildText("COMMAND"), "LIST");
  const Element* param = root.Child("PARAM");
  ASSERT_NE(param, nullptr);
  // The blank at the end was written as a character reference and therefore survives; the CDATA
  // text keeps its outer blanks as well.
  EXPECT_EQ(param->ChildText("NAME"), "A <B> ");
  EXPECT_EQ(param->ChildText("DATA"), " x&y ");
  ASSERT_NE(param->Child("EMPTY"), nullptr);
  // Find looks below the direct children: DATA is a child of PARAM. Comparing addresses shows that
  // it answers the element in the tree and not a copy.
  EXPECT_EQ(root.Find("DATA"), &param->children[1]);
  EXPECT_EQ(root.Find("MISSING"), nullptr);
}

TEST(DevicesimXmlReaderTest, RefusesMalformedAndUnboundedInput) {
  // Limits small enough to pass with short texts: five nested elements against 4, nine elements
  // against 8, and 307 bytes against 256. The NUL case gives its length of 10, as the string would
  // otherwise end at the NUL.
  XmlLimits limits;
  limits.maxBytes = 256;
  limits.maxDepth = 4;
  limits.maxElements = 8;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"only a declaration", "<?xml version=\"1.0\"?>"},
      {"unclosed root", "<REQUEST><COMMAND>X</COMMAND>"},
      {"mismatched end tag", "<A></B>"},
      {"second root", "<A/><B/>"},
      {"document type with entities", "<!DOCTYPE A [<!ENTITY x \"xx\">]><A>&x;</A>"},
      {"undeclared entity", "<A>&bogus;</A>"},
      {"invalid UTF-8", "<A>\xff\xfe</A>"},
      {"NUL byte", std::string("<A>a\0b</A>", 10)},
      {"too deep", "<A><B><C><D><E/></D></C></B></A>"},
      {"too many elements", "<A><B/><B/><B/><B/><B/><B/><B/><B/></A>"},
      {"too large", "<A>" + std::string(300, 'x') + "</A>"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseXml(c.text, error, limits)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(DevicesimXmlWriterTest, WritesTheDeviceAnswerForm) {
  Element response("RESPONSE");
  response.Add("RESULT", "SUCCESS");
  Element& user = response.Add("USER");
  user.attributes.emplace_back("no", "1");
  user.Add("DISPLAYNAME", "Ann & Bob");
  response.Add("EMPTY");
  // The comparison is exact to the byte: an element without content is written as a start and an
  // end tag, never as <EMPTY/>, and a line end follows the root.
  EXPECT_EQ(WriteXmlDocument(response),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<RESPONSE><RESULT>SUCCESS</RESULT><USER no=\"1\"><DISPLAYNAME>Ann &amp; Bob</DISPLAYNAME></USER>"
            "<EMPTY></EMPTY></RESPONSE>\r\n");
}

TEST(DevicesimXmlWriterTest, EscapesWhatAReaderWouldChangeOrMisread) {
  // A blank is escaped at either end of the text or when another blank follows it. In "a  b" the
  // first blank becomes a reference and the second stays, so no two plain blanks stand together.
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"a b", "a b"},
      {" a", "&#x20;a"},
      {"a ", "a&#x20;"},
      {"a  b", "a&#x20; b"},
      {"<&>\"'", "&lt;&amp;&gt;&quot;&apos;"},
      {"a\tb\r\n\x7f", "a&#x9;b&#xD;&#xA;&#x7F;"},
      {"\xe3\x81\x82", "\xe3\x81\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeXmlText(c.text), c.escaped) << c.text;
}

TEST(DevicesimXmlWriterTest, WrittenDocumentsReadBackUnchanged) {
  Element root("ROOT");
  // Written raw, the tab and the line feed would come back as blanks, because XML readers
  // normalise white space in attributes.
  root.attributes.emplace_back("a", " x\ty\n ");
  for (const std::string text : {"  two  blanks  ", "tab\there", "line\r\nend", "<markup & 'quotes'>", "\xe3\x81\x82"})
    root.Add("T", text);
  const Element read = MustParse(WriteXmlDocument(root));
  EXPECT_EQ(read.Attribute("a"), root.Attribute("a"));
  // Must hold before the loop, which indexes both lists by the same count.
  ASSERT_EQ(read.children.size(), root.children.size());
  for (std::size_t i = 0; i < root.children.size(); ++i) EXPECT_EQ(read.children[i].text, root.children[i].text);
}

}  // namespace
}  // namespace devicesim
