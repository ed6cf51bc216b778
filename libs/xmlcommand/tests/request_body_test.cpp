// The request bodies a command builds, byte for byte, and how they are read out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "content_types.h"
#include "platform/error.h"
#include "platform_testing/fresh_root.h"
#include "qel_cmd.h"
#include "tavxwire/tavxwire.h"

namespace {

// BeginElement and AddElement take an index into this table, so 0 is REQUEST and 1 is COMMAND. The
// null pointer ends the table.
const char* const kTags[] = {"REQUEST", "COMMAND", "PASSWORD", nullptr};
constexpr std::string_view kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<REQUEST><COMMAND>SCAN</COMMAND></REQUEST>\r\n";

// Reads in pieces of at most `piece` bytes until a read succeeds with nothing left. This uses up
// the built body, so a test that wants it again has to build again.
std::string ReadAll(CQelCmd& command, unsigned piece) {
  std::string bytes;
  std::string buffer(piece, '\0');
  for (;;) {
    // Reset on each pass, so a failed read that leaves it alone ends the loop instead of repeating
    // forever.
    unsigned got = 0;
    EXPECT_TRUE(command.ReadRequest(buffer.data(), piece, &got));
    if (got == 0) break;
    bytes.append(buffer.data(), got);
  }
  return bytes;
}

std::string WriteFile(const std::string& name, const std::string& content) {
  const auto path = platform_testing::CurrentRoot() / name;
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the path is returned. Binary mode keeps the bytes, and so the expected lengths, exact.
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

void AddDocument(CQelCmd& command) {
  command.BeginElement(0);
  command.AddElement(1, "SCAN");
  command.EndElement();
}

TEST(RequestBodyTest, ParametersAloneMakeAUrlEncodedForm) {
  CQelCmd command(kTags);
  command.AddParam("a", "1");
  command.AddParam("b", "x y");
  // A parameter with an empty name is left out altogether: the expected form has neither its value
  // nor an extra ampersand.
  command.AddParam("", "dropped");
  // Names are escaped as well as values: the & becomes %26, the two UTF-8 bytes become %C3%A9 and
  // the slash %2F.
  command.AddParam("c&d", "\xC3\xA9/");
  ASSERT_TRUE(command.BuildRequest());
  EXPECT_EQ(command.RequestContentType(), HTTPXML_TYPE_FORM);
  EXPECT_EQ(ReadAll(command, 4096), "a=1&b=x+y&c%26d=%C3%A9%2F");
  // The parameters outlive the reading of the body, so their encoded text can still be asked for.
  EXPECT_EQ(command.UrlEncodedParams(), "a=1&b=x+y&c%26d=%C3%A9%2F");
}

TEST(RequestBodyTest, ElementsAloneMakeTheXmlDocument) {
  CQelCmd command(kTags);
  AddDocument(command);
  ASSERT_TRUE(command.BuildRequest());
  EXPECT_EQ(command.RequestContentType(), HTTPXML_TYPE_XML);
  EXPECT_EQ(command.GetRequestLength(), kDocument.size());
  EXPECT_EQ(ReadAll(command, 4096), kDocument);
  // The length counts what is still to be read, so it drops to zero after the last byte. Ask for
  // it before reading.
  EXPECT_EQ(command.GetRequestLength(), 0u);
}

TEST(RequestBodyTest, ElementsAndAFileMakeTheMultipartForm) {
  const std::string file = WriteFile("scan.pdf", "%PDF-0123456789");
  CQelCmd command(kTags);
  command.AddParam("mode", "x y");
  AddDocument(command);
  command.SetFilePath(file.c_str());
  // Offset 5 and length 4: skipping "%PDF-" and taking four bytes sends "0123".
  command.SetFileRange(5, 4);
  ASSERT_TRUE(command.BuildRequest());
  EXPECT_EQ(command.RequestContentType(), HTTPXML_TYPE_MULTIPART);
  // The boundary itself has six dashes, and each separator line puts two more in front, which
  // makes eight. The document ends with its own line break, so the next separator follows it
  // directly, while the file's bytes need one added before the closing line.
  const std::string expected = std::string() +
                               "--------Tideway\r\n"
                               "Content-Disposition: form-data; name=\"mode\"\r\n\r\n"
                               "x y\r\n"
                               "--------Tideway\r\n"
                               "Content-Disposition: form-data; name=\"datafile\"\r\n"
                               "Content-Type: application/xml\r\n\r\n" +
                               std::string(kDocument) +
                               "--------Tideway\r\n"
                               "Content-Disposition: form-data; name=\"binfile\"\r\n"
                               "Content-Type: application/pdf\r\n\r\n"
                               "0123"
                               "\r\n--------Tideway--";
  EXPECT_EQ(command.GetRequestLength(), expected.size());
  EXPECT_EQ(ReadAll(command, 1), expected) << "pieces of one byte give the same bytes";

  // Built again, the same range goes out again.
  ASSERT_TRUE(command.BuildRequest());
  EXPECT_EQ(ReadAll(command, 7), expected);
}

TEST(RequestBodyTest, AFileAloneIsSentRawWithItsType) {
  const std::string file = WriteFile("page.JPG", "0123456789");
  CQelCmd command(kTags);
  command.SetFilePath(file.c_str());
  ASSERT_TRUE(command.BuildRequest());
  // The type comes from the extension without regard to case. With no range set, the whole file is
  // sent.
  EXPECT_EQ(command.RequestContentType(), HTTPXML_TYPE_JPEG);
  EXPECT_EQ(ReadAll(command, 3), "0123456789");

  command.SetFileRange(10, 0);  // at the end: nothing of the file
  ASSERT_TRUE(command.BuildRequest());
  EXPECT_EQ(command.GetRequestLength(), 0u);
  // A start beyond the ten bytes of the file is not an error either: the build succeeds with an
  // empty body.
  command.SetFileRange(20, 0);
  ASSERT_TRUE(command.BuildRequest());
  EXPECT_EQ(command.GetRequestLength(), 0u);
}

TEST(RequestBodyTest, BuildXmlIgnoresParametersAndFile) {
  CQelCmd command(kTags);
  command.AddParam("a", "1");
  command.SetFilePath(WriteFile("x.bin", "data").c_str());
  AddDocument(command);
  ASSERT_TRUE(command.BuildXml());
  // Only the document comes out, although the same command would give BuildRequest a parameter and
  // a file to send too.
  EXPECT_EQ(ReadAll(command, 4096), kDocument);
}

TEST(RequestBodyTest, AMissingFileFailsTheBuildWithTheSystemsNumber) {
  CQelCmd command(kTags);
  command.SetFilePath((platform_testing::CurrentRoot() / "missing.tif").c_str());
  EXPECT_FALSE(command.BuildRequest());
  EXPECT_EQ(command.GetError(), static_cast<int>(ERROR_FILE_NOT_FOUND));
  // After a failed build there is no partial body to read.
  EXPECT_EQ(command.GetRequestLength(), 0u);
}

// Form names and values go into the multipart body as they are: one that would end its part (the
// boundary) or its header line (a quote, a line break) is refused with 87 and nothing is built.
TEST(RequestBodyTest, NamesAndValuesThatWouldChangeTheFormAreRefused) {
  // The third value is the bare boundary without the two leading dashes, so the check is stricter
  // than a search for whole separator lines. The names try a quote, line breaks and a tab, which
  // would alter the header line they are written into.
  const struct {
    const char* name;
    const char* value;
  } refused[] = {
      {"mode", "x\r\n--------Tideway\r\nContent-Disposition: form-data; name=\"datafile\"\r\n\r\n<REQUEST/>"},
      {"mode", "--------Tideway--"},
      {"mode", "------Tideway"},
      {"a\"; filename=\"x", "1"},
      {"a\r\nContent-Type: text/html", "1"},
      {"a\nb", "1"},
      {"a\tb", "1"},
  };
  for (const auto& c : refused) {
    CQelCmd command(kTags);
    command.AddParam(c.name, c.value);
    // The document makes the body a multipart form. With the parameter alone it would be
    // URL-encoded, where such text is accepted.
    AddDocument(command);
    EXPECT_FALSE(command.BuildRequest()) << c.name << " = " << c.value;
    EXPECT_EQ(command.GetError(), static_cast<int>(ERROR_INVALID_PARAMETER)) << c.name;
    EXPECT_EQ(command.GetRequestLength(), 0u) << c.name;
    // The USB framing builds the same body, so it has to refuse the same input.
    EXPECT_FALSE(command.BuildUsbRequest(HTTPXML_METHOD_POST, "/x.cgi", false)) << c.name;
  }
  // Line breaks and quotes are ordinary text in a value; a URL-encoded form escapes everything.
  CQelCmd command(kTags);
  // The dashes followed by "Tide" stop short of the boundary text, so this value passes unchanged.
  command.AddParam("note", "two\r\nlines \"quoted\" --------Tide");
  AddDocument(command);
  ASSERT_TRUE(command.BuildRequest());
  EXPECT_NE(ReadAll(command, 4096).find("\r\n\r\ntwo\r\nlines \"quoted\" --------Tide\r\n"), std::string::npos);
  CQelCmd form(kTags);
  // Escaping turns the quote and line break into %22%0D%0A. The boundary text goes out as it is,
  // since this kind of body has no parts to separate.
  form.AddParam("a\"\r\n", "------Tideway");
  ASSERT_TRUE(form.BuildRequest());
  EXPECT_EQ(ReadAll(form, 4096), "a%22%0D%0A=------Tideway");
}

TEST(RequestBodyTest, ContentTypeLookups) {
  EXPECT_EQ(xwire::ContentTypeOfFile("scan.PDF"), HTTPXML_TYPE_PDF);
  EXPECT_EQ(xwire::ContentTypeOfFile("a.tiff"), HTTPXML_TYPE_TIFF);
  EXPECT_EQ(xwire::ContentTypeOfFile("noext"), HTTPXML_TYPE_UNKNOWN);
  // A dot in a folder name does not count as the start of an extension.
  EXPECT_EQ(xwire::ContentTypeOfFile("dir.pdf/noext"), HTTPXML_TYPE_UNKNOWN);
  EXPECT_EQ(xwire::ContentTypeOfFile("a.doc"), HTTPXML_TYPE_UNKNOWN);
  EXPECT_EQ(xwire::ContentTypeOfReply("TEXT/XML"), HTTPXML_TYPE_XML);
  // The reply's type is compared as a whole, ignoring case, so a charset parameter after it makes
  // the type unknown.
  EXPECT_EQ(xwire::ContentTypeOfReply("text/xml; charset=UTF-8"), HTTPXML_TYPE_UNKNOWN);
  EXPECT_EQ(xwire::ContentTypeText(HTTPXML_TYPE_HTML), "text/html");
  EXPECT_EQ(xwire::ContentTypeText(HTTPXML_TYPE_UNKNOWN), "application/octet-stream");
  EXPECT_EQ(xwire::ContentTypeText(42), "application/octet-stream");
  EXPECT_EQ(xwire::ContentTypeText(HTTPXML_TYPE_MULTIPART), "multipart/form-data; boundary=------Tideway");
}

TEST(UsbRequestTest, FramesAPostWithItsBodyLength) {
  CQelCmd command(kTags);
  command.BeginElement(0);
  command.AddElement(1, std::string(40, 'X').c_str());
  ASSERT_TRUE(command.BuildXml());
  const unsigned bodyLength = command.GetRequestLength();
  // The 40 letters plus 80 bytes of declaration, tags and line breaks. The closing REQUEST tag is
  // among them although EndElement was not called: the build closes what is open.
  ASSERT_EQ(bodyLength, 120u);
  const std::string body = ReadAll(command, 4096);

  ASSERT_TRUE(command.BuildUsbRequest(HTTPXML_METHOD_POST, "/ScanBox.cgi", false));
  EXPECT_EQ(command.GetRequestLength(), 166u);
  EXPECT_EQ(ReadAll(command, 5), "POST /ScanBox.cgi USB\r\nContent-Length: 120\r\n\r\n" + body);

  ASSERT_TRUE(command.BuildUsbRequest(HTTPXML_METHOD_POST, "/ScanBox.cgi", true));
  // The leading and trailing escape lines lie outside the body, so Content-Length stays 120.
  EXPECT_EQ(ReadAll(command, 4096),
            "\x1B%12345X\r\nPOST /ScanBox.cgi USB\r\nContent-Length: 120\r\n\r\n" + body + "\x1B%12345X\r\n");
}

TEST(UsbRequestTest, APathThatWouldSplitTheRequestLineIsRefused) {
  // Besides line breaks, a tab and the DEL character are refused, each before any part of the
  // request can be read out.
  for (const char* path : {"/x.cgi USB\r\nContent-Length: 0\r\n\r\nPOST /y.cgi", "/x\n.cgi", "/x\t.cgi", "/x\x7F"}) {
    CQelCmd command(kTags);
    AddDocument(command);
    EXPECT_FALSE(command.BuildUsbRequest(HTTPXML_METHOD_POST, path, true)) << path;
    EXPECT_EQ(command.GetError(), static_cast<int>(ERROR_INVALID_PARAMETER)) << path;
    EXPECT_EQ(command.GetRequestLength(), 0u) << path;
  }
}

TEST(UsbRequestTest, GetAndEmptyPostHaveTheirFixedForms) {
  CQelCmd command(kTags);
  ASSERT_TRUE(command.BuildUsbRequest(HTTPXML_METHOD_GET, "/loadimg.cgi", true));
  // A GET has no length line and no blank line, whereas an empty POST states a length of 0 and
  // ends its header. Method 2 is written as a POST with the request line alone.
  EXPECT_EQ(ReadAll(command, 4096), "\x1B%12345X\r\nGET /loadimg.cgi USB\r\n\x1B%12345X\r\n");
  ASSERT_TRUE(command.BuildUsbRequest(HTTPXML_METHOD_POST, "/x.cgi", false));
  EXPECT_EQ(ReadAll(command, 4096), "POST /x.cgi USB\r\nContent-Length: 0\r\n\r\n");
  ASSERT_TRUE(command.BuildUsbRequest(2, "/x.cgi", false));
  EXPECT_EQ(ReadAll(command, 4096), "POST /x.cgi USB\r\n");

  // A multipart body keeps its file between the header and the closing lines.
  command.SetFilePath(WriteFile("u.txt", "FILE").c_str());
  // One element, even without text, is enough to turn the raw file into a multipart form.
  command.BeginElement(0);
  ASSERT_TRUE(command.BuildUsbRequest(HTTPXML_METHOD_POST, "/x.cgi", true));
  const std::string stream = ReadAll(command, 4096);
  EXPECT_EQ(stream.rfind("\x1B%12345X\r\n", 0), 0u);
  // The closing escape follows the last boundary directly, with no line break between them.
  EXPECT_NE(stream.find("FILE\r\n--------Tideway--\x1B%12345X\r\n"), std::string::npos);
}

}  // namespace
