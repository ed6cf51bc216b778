/*
 * Feeds request bodies and their content types to ParseRequestBody, and parsed XML to
 * ReadCommandDocument, and checks what comes out or why it is refused. A body either is the XML
 * document itself or is a multipart form whose datafile part carries it. The command tests go one
 * step further: ParseXml builds the element tree and ReadCommandDocument takes the kind, command,
 * type and parameters from its root. Failure shows as an empty result with a reason in the
 * caller's error string.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim/command_document.h"
#include "devicesim/request_body.h"
#include "devicesim_testing/http_client.h"

namespace devicesim {
namespace {

using testing::FormField;
using testing::MultipartBody;
using testing::MultipartContentType;

const std::string kRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<REQUEST><COMMAND>GETUSERINFO</COMMAND><PARAM><USERNAME>ann</USERNAME></PARAM></REQUEST>\r\n";

// A whole-body document comes as XML, as the command library sends it; another type is refused
// as a strict device would.
TEST(DevicesimRequestBodyTest, TakesTheWholeBodyAsTheDocumentOnlyWhenItIsXml) {
  // The mixed-case type with a charset parameter shows that the comparison ignores case and
  // whatever follows the semicolon.
  for (const char* type : {"application/xml", "text/xml", "Text/XML; charset=UTF-8"}) {
    std::string error;
    const auto body = ParseRequestBody(type, kRequest, error);
    ASSERT_TRUE(body) << type << ": " << error;
    ASSERT_TRUE(body->document) << type;
    EXPECT_EQ(body->document->name, "REQUEST");
    EXPECT_TRUE(body->parts.empty());
  }
  // The near misses matter here: application/xml-dtd begins with an accepted type, so a prefix
  // match would let it through, and a lone semicolon leaves an empty type name.
  for (const char* type : {"application/x-www-form-urlencoded", "", "text/plain", "application/xml-dtd", ";"}) {
    std::string error;
    EXPECT_FALSE(ParseRequestBody(type, kRequest, error)) << type;
    EXPECT_NE(error.find("Content-Type"), std::string::npos) << type << ": " << error;
  }
}

TEST(DevicesimRequestBodyTest, TakesTheDocumentFromTheDatafilePartAndKeepsTheOthers) {
  // The binfile content ends in CRLF itself, so a parser that trimmed all line ends before the
  // boundary would return four bytes instead of six.
  const std::string form = MultipartBody({{"version", "1", ""},
                                          {"datafile", kRequest, "application/xml"},
                                          {"binfile", std::string("\x89PNG\r\n", 6), "image/png"}});
  std::string error;
  const auto body = ParseRequestBody(MultipartContentType(), form, error);
  ASSERT_TRUE(body) << error;
  ASSERT_TRUE(body->document);
  EXPECT_EQ(body->document->ChildText("COMMAND"), "GETUSERINFO");
  ASSERT_EQ(body->parts.size(), 3u);
  ASSERT_NE(body->Part("binfile"), nullptr);
  EXPECT_EQ(body->Part("binfile")->content, std::string("\x89PNG\r\n", 6));
}

TEST(DevicesimRequestBodyTest, HasNoDocumentForAnEmptyBodyOrAFormWithoutDatafile) {
  std::string error;
  // The same form type is refused above when a body follows it, so an empty body has to be
  // accepted before the type is judged.
  const auto empty = ParseRequestBody("application/x-www-form-urlencoded", "", error);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->document);
  const auto form = ParseRequestBody(MultipartContentType(), MultipartBody({{"serviceid", "0000002a", ""}}), error);
  ASSERT_TRUE(form) << error;
  EXPECT_FALSE(form->document);
  EXPECT_EQ(form->parts.size(), 1u);
}

TEST(DevicesimRequestBodyTest, RefusesMalformedBodies) {
  // The cut at 60 characters keeps the 40 of the XML declaration line and then 20 more, so the
  // text ends inside the COMMAND value. The last two rows show that a repeated part name is
  // refused whatever the name is, not just for datafile.
  const struct {
    const char* name;
    std::string contentType;
    std::string body;
  } cases[] = {
      {"not XML", "text/xml", "a=1&b=2"},
      {"cut off XML", "text/xml", kRequest.substr(0, 60)},
      {"form without boundary", "multipart/form-data", MultipartBody({{"datafile", kRequest, ""}})},
      {"broken form", MultipartContentType(), "--------Tideway\r\n"},
      {"malformed datafile", MultipartContentType(), MultipartBody({{"datafile", "<REQUEST>", ""}})},
      {"two datafile parts", MultipartContentType(),
       MultipartBody({{"datafile", kRequest, "application/xml"}, {"datafile", "<REQUEST/>", "application/xml"}})},
      {"two parts of one name", MultipartContentType(), MultipartBody({{"box", "1", ""}, {"box", "2", ""}})},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseRequestBody(c.contentType, c.body, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(DevicesimCommandDocumentTest, ReadsRequestAndJobDocuments) {
  std::string error;
  const auto requestRoot = ParseXml(kRequest, error);
  ASSERT_TRUE(requestRoot) << error;
  const auto request = ReadCommandDocument(*requestRoot, error);
  ASSERT_TRUE(request) << error;
  EXPECT_EQ(request->kind, DocumentKind::Request);
  EXPECT_EQ(request->command, "GETUSERINFO");
  ASSERT_NE(request->param, nullptr);
  EXPECT_EQ(request->param->ChildText("USERNAME"), "ann");

  const auto jobRoot = ParseXml(
      "<JOB><COMMAND>LIST</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>.</COVERPAGE></PARAM></JOB>", error);
  ASSERT_TRUE(jobRoot) << error;
  const auto job = ReadCommandDocument(*jobRoot, error);
  ASSERT_TRUE(job) << error;
  EXPECT_EQ(job->kind, DocumentKind::Job);
  EXPECT_EQ(job->command, "LIST");
  EXPECT_EQ(job->type, "COVERPAGE");
  EXPECT_EQ(job->param->ChildText("COVERPAGE"), ".");
}

TEST(DevicesimCommandDocumentTest, RefusesDocumentsWithoutACommand) {
  // All four texts are well-formed, so ParseXml must succeed and the refusal comes from
  // ReadCommandDocument. In the last one COMMAND sits below PARAM, which shows that the command
  // has to be a direct child of the root.
  for (const char* text :
       {"<RESPONSE><COMMAND>X</COMMAND></RESPONSE>", "<REQUEST><PARAM/></REQUEST>", "<JOB><COMMAND></COMMAND></JOB>",
        "<REQUEST><PARAM><COMMAND>X</COMMAND></PARAM></REQUEST>"}) {
    std::string error;
    const auto root = ParseXml(text, error);
    ASSERT_TRUE(root) << error;
    EXPECT_FALSE(ReadCommandDocument(*root, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace devicesim
