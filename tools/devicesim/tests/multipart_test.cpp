/*
 * Feeds hand-written bodies to ParseMultipart and checks the parts or the error that comes back,
 * then checks how the boundary is taken from a Content-Type value. The bodies cover a fixed layout
 * with binary content, looser but acceptable spellings, and malformed input. MustParse serves the
 * tests that expect success; the malformed cases call the parser directly because they need its
 * error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim/multipart.h"

namespace devicesim {
namespace {

using namespace std::string_literals;

// Six dashes belong to the boundary itself. A delimiter line puts two more in front, hence the
// eight dashes in the body below.
constexpr const char* kBoundary = "------Tideway";

std::vector<FormPart> MustParse(const std::string& body, const std::string& boundary = kBoundary) {
  std::string error;
  auto parts = ParseMultipart(body, boundary, error);
  // EXPECT lets the function go on and return a value. After a failed parse the caller gets an
  // empty list and stops at its own size check, with no access to an empty optional.
  EXPECT_TRUE(parts) << error;
  return parts.value_or(std::vector<FormPart>());
}

TEST(DevicesimMultipartTest, ReadsTheCommandLibraryLayout) {
  // Parameter part, the XML document (ending in its own CR LF) and a file with line ends and NULs.
  const std::string file = "\r\n--------Tide\0\r\nway"s;
  const std::string body =
      "--------Tideway\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n1\r\n"
      "--------Tideway\r\nContent-Disposition: form-data; name=\"datafile\"\r\nContent-Type: application/xml\r\n\r\n"
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<REQUEST></REQUEST>\r\n"
      "--------Tideway\r\nContent-Disposition: form-data; name=\"binfile\"; filename=\"scan.pdf\"\r\n"
      "Content-Type: application/pdf\r\n\r\n" +
      file + "\r\n--------Tideway--";
  const auto parts = MustParse(body);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].name, "version");
  EXPECT_EQ(parts[0].content, "1");
  EXPECT_EQ(parts[0].contentType, "");
  EXPECT_EQ(parts[1].name, "datafile");
  EXPECT_EQ(parts[1].contentType, "application/xml");
  // The single CR LF before the next delimiter counts as part of that delimiter, so the content
  // ends at </REQUEST>.
  EXPECT_EQ(parts[1].content, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<REQUEST></REQUEST>");
  EXPECT_EQ(parts[2].name, "binfile");
  EXPECT_EQ(parts[2].fileName, "scan.pdf");
  // The content begins with CR LF and the first 12 bytes of the delimiter, then a NUL. A parser
  // that accepted a partial match or treated the data as a C string would cut it short.
  EXPECT_EQ(parts[2].content, file);
  ASSERT_EQ(parts[2].headers.size(), 2u);
  EXPECT_EQ(parts[2].headers[1].first, "Content-Type");
}

TEST(DevicesimMultipartTest, AcceptsPreambleEpilogueAndPadding) {
  const auto parts =
      MustParse("preamble\r\n--b  \r\ncontent-disposition: FORM-DATA; NAME=x\r\n\r\nvalue\r\n--b--\r\nepilogue", "b");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].name, "x");
  EXPECT_EQ(parts[0].content, "value");
}

TEST(DevicesimMultipartTest, RefusesMalformedBodies) {
  // The trailing CR LF is needed: it lets a delimiter follow directly, so the cases can append
  // one.
  const std::string part = "Content-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n";
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"no delimiter", "just text"},
      {"delimiter without line end", "--bX" + part + "--b--"},
      {"part without headers", "--b\r\n\r\nv\r\n--b--"},
      {"no disposition", "--b\r\nContent-Type: text/plain\r\n\r\nv\r\n--b--"},
      {"not form-data", "--b\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nv\r\n--b--"},
      {"unclosed quote", "--b\r\nContent-Disposition: form-data; name=\"a\r\n\r\nv\r\n--b--"},
      {"header line without colon", "--b\r\nContent-Disposition form-data\r\n\r\nv\r\n--b--"},
      {"headers never end", "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n" + std::string(9000, 'x')},
      {"part never closed", "--b\r\n" + part},
      {"too many parts",
       [&] {
         // 65 parts, each well formed and the last one closed, so their number alone is the reason
         // for the refusal.
         std::string body;
         for (int i = 0; i < 65; ++i) body += "--b\r\n" + part;
         return body + "--b--";
       }()},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseMultipart(c.body, "b", error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(DevicesimMultipartTest, FindsTheBoundaryOfAContentType) {
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=------Tideway"), "------Tideway");
  // Inside quotes a space and a semicolon belong to the boundary; unquoted, the semicolon would
  // separate parameters.
  EXPECT_EQ(MultipartBoundary("Multipart/Form-Data;BOUNDARY=\"a b;c\""), "a b;c");
  EXPECT_FALSE(MultipartBoundary("multipart/form-data"));
  EXPECT_FALSE(MultipartBoundary("multipart/form-data; boundary="));
  // RFC 2046 allows at most 70 characters, so 71 is one too many.
  EXPECT_FALSE(MultipartBoundary("multipart/form-data; boundary=" + std::string(71, 'x')));
  EXPECT_TRUE(IsMultipartFormData("MULTIPART/form-data; boundary=x"));
  EXPECT_FALSE(IsMultipartFormData("application/x-www-form-urlencoded"));
}

}  // namespace
}  // namespace devicesim
