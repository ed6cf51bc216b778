// The multipart client against the device simulator, which keeps every request as it arrived and
// refuses a form it cannot read; the head files and the closing text byte for byte.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>

#include "devicesim_testing/simulator_fixture.h"
#include "leafwright/multipart_client.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "temp_files.h"

namespace leafwright {
namespace {

using testing::ReadText;
using testing::Temp;

constexpr char kXmlHead[] =
    "--------Tideway\r\n"
    "Content-Disposition: form-data; name=\"version\"\r\n"
    "\r\n"
    "1\r\n"
    "--------Tideway\r\n"
    "Content-Disposition: form-data; name=\"datafile\"\r\n"
    "Content-Type: application/octet-stream\r\n"
    "\r\n";

constexpr char kListRequest[] =
    "<?xml version=\"1.0\"?>\r\n<JOB><COMMAND>LIST</COMMAND><TYPE>COVERPAGE</TYPE><PARAM><COVERPAGE>.</COVERPAGE>"
    "</PARAM></JOB>\r\n";

TEST(MultipartBody, HeadFilesAndClosingText) {
  const auto head = Temp() / "HEAD.XML";
  ASSERT_EQ(BuildMultipartBody(head), 0);
  EXPECT_EQ(ReadText(head), kXmlHead);
  ASSERT_EQ(BuildMultipartBody(head, 0x1A2B, 1), 0);
  EXPECT_EQ(ReadText(head),
            "--------Tideway\r\n"
            "Content-Disposition: form-data; name=\"serviceid\"\r\n"
            "\r\n"
            "00001a2b\r\n"
            "--------Tideway\r\n"
            "Content-Disposition: form-data; name=\"pagenumber\"\r\n"
            "\r\n"
            "1\r\n"
            "--------Tideway\r\n"
            "Content-Disposition: form-data; name=\"binfile\"\r\n"
            "Content-Type: application/octet-stream\r\n"
            "\r\n");
  EXPECT_EQ(BuildMultipartBody(), u"\r\n--------Tideway--\r\n");
  EXPECT_EQ(BuildMultipartBody().size(), kClosingTextLength);
  EXPECT_NE(BuildMultipartBody(Temp() / "missing" / "HEAD.XML"), 0);
}

TEST(MultipartBody, AddressesAreHostsOnly) {
  CoverPageRequest request{u"192.0.2.7", u"/UPCMD.CGI", {}, {}, {}, {}, 0};
  const std::string url = PostUrl(request);
  EXPECT_TRUE(url == "http://192.0.2.7:80/UPCMD.CGI" || url == "http://192.0.2.7/UPCMD.CGI") << url;
  request.port = 8080;
  EXPECT_EQ(PostUrl(request), "http://192.0.2.7:8080/UPCMD.CGI");
  for (const std::u16string host : {u"", u"evil.example/x?", u"user@192.0.2.7", u"192.0.2.7 ", u"a\r\nHost: b"}) {
    request.host = host;
    EXPECT_EQ(PostUrl(request), "") << platform::WideToUtf8(host);
  }
}

class MultipartPost : public devicesim::testing::SimulatorFixture {
 protected:
  CoverPageRequest Request(const std::u16string& path, const std::filesystem::path& data) {
    const auto head = Temp() / "LIST_HEAD.XML";
    EXPECT_EQ(BuildMultipartBody(head), 0);
    return {u"127.0.0.1", path, head, data, Temp() / "LIST_RET.XML", BuildMultipartBody(), HttpPort()};
  }
};

TEST_F(MultipartPost, RequestArrivesAsWrittenAndTheAnswerIsStored) {
  const auto request = Request(u"/UPCMD.CGI", testing::WriteFile("LIST_SEND.XML", std::string(kListRequest)));
  ASSERT_EQ(PostMultipart(request), 0);
  const auto logged = Log().ForPath("/UPCMD.CGI");
  ASSERT_EQ(logged.size(), 1u);
  const auto& entry = logged[0];
  EXPECT_EQ(entry.requestLine, "POST /UPCMD.CGI HTTP/1.1");
  const std::string body = std::string(kXmlHead) + kListRequest + "\r\n--------Tideway--\r\n";
  EXPECT_EQ(entry.body, body);
  EXPECT_EQ(entry.Header("Content-Length"), std::to_string(body.size()));
  const std::vector<std::string> expected = {
      "Host: 127.0.0.1:" + std::to_string(HttpPort()),
      "Accept: text/*,application/*",
      "User-Agent: Test",
      "Content-Type: multipart/form-data; boundary=------Tideway",
      "Content-Length: " + std::to_string(body.size()),
  };
  EXPECT_EQ(entry.headerLines, expected);
  const std::string answer = ReadText(request.answerFilePath);
  EXPECT_NE(answer.find("<CODE>600</CODE>"), std::string::npos) << answer;
}

TEST_F(MultipartPost, DataFileOf65535BytesIsSentWhole) {
  std::string data(65535, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + i / 251);
  const auto request = Request(u"/UPDATA.CGI", testing::WriteFile("IMAGE.TIF", data));
  // The HTTP status is not examined: whatever answer came is stored.
  ASSERT_EQ(PostMultipart(request), 0);
  const auto logged = Log().ForPath("/UPDATA.CGI");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].body, std::string(kXmlHead) + data + "\r\n--------Tideway--\r\n");
  EXPECT_EQ(logged[0].body.size(), std::size(kXmlHead) - 1 + 65535 + kClosingTextLength);
}

TEST_F(MultipartPost, Failures) {
  // A file that cannot be read, an answer file that cannot be made, a bad address: nothing sent.
  auto request = Request(u"/UPCMD.CGI", Temp() / "missing.xml");
  EXPECT_EQ(PostMultipart(request), E_FAIL);
  request.dataFilePath = testing::WriteFile("LIST_SEND.XML", std::string(kListRequest));
  request.answerFilePath = Temp() / "missing" / "RET.XML";
  EXPECT_NE(PostMultipart(request), 0);
  request.answerFilePath = Temp() / "LIST_RET.XML";
  request.host = u"127.0.0.1/other";
  EXPECT_EQ(PostMultipart(request), 12005);
  EXPECT_EQ(Log().Size(), 0u);

  // Nobody listening: no connection. A peer that takes the request and never answers: time-out.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  request.host = u"127.0.0.1";
  request.port = ntohs(address.sin_port);
  EXPECT_EQ(PostMultipart(request, std::chrono::milliseconds(1000)), 12029);
  ASSERT_EQ(::listen(listener, 4), 0);
  EXPECT_EQ(PostMultipart(request, std::chrono::milliseconds(1000)), 12002);
  ::close(listener);
}

}  // namespace
}  // namespace leafwright
