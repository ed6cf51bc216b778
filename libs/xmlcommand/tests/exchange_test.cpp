// Commands sent to the device simulator over real sockets through the loaded library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "device_routes.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/error.h"
#include "platform_testing/fresh_root.h"
#include "tavxwire/tavxwire.h"
#include "xwire_library.h"

namespace {

using xwire_testing::Api;
using xwire_testing::Command;
using xwire_testing::Connection;

const char* const kTags[] = {"REQUEST",   "COMMAND",  "PARAM", "TEXT",  "RESPONSE", "RESULT", "ECHOED",
                             "USER_NAME", "PASSWORD", "USER",  "PARTS", "BINSIZE",  nullptr};
enum Tag { REQUEST, COMMAND, PARAM, TEXT, RESPONSE, RESULT, ECHOED, USER_NAME, PASSWORD, USER, PARTS, BINSIZE };

std::string FileContents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of a request's header lines, in the order they came.
std::vector<std::string> HeaderNames(const devicesim::LoggedRequest& request) {
  std::vector<std::string> names;
  for (const std::string& line : request.headerLines) names.push_back(line.substr(0, line.find(':')));
  return names;
}

class ExchangeTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    // The simulator is on loopback: no proxy of the environment may come between.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    SimulatorFixture::SetUp();
  }
  void Configure(devicesim::Simulator& simulator) override { xwire_testing::AddTestRoutes(simulator); }

  // REQUEST/COMMAND[/PARAM/...] built by `param`.
  template <class Param>
  void Build(HXMLCMD command, const char* name, Param&& param) {
    const HttpXmlApiTable& api = Api();
    api.HttpXmlCmdBeginElement(command, REQUEST);
    api.HttpXmlCmdAddElement(command, COMMAND, name);
    api.HttpXmlCmdBeginElement(command, PARAM);
    param(command);
    api.HttpXmlCmdEndElement(command);
    api.HttpXmlCmdEndElement(command);
  }

  std::string Text(HXMLCMD command, int tag) {
    HXMLNODE node = Api().HttpXmlCmdFindFirst(command, tag);
    return node ? Api().HttpXmlNodeGetText(node) : "<none>";
  }

  Connection connection_{"127.0.0.1"};
  Command command_{kTags};
};

TEST_F(ExchangeTest, PostsAnXmlCommandAndParsesTheReply) {
  const HttpXmlApiTable& api = Api();
  const std::string tricky = "a<b>&c \"d\" 'e'";
  Build(command_.get(), "ECHO", [&](HXMLCMD c) { api.HttpXmlCmdAddElement(c, TEXT, tricky.c_str()); });
  ASSERT_EQ(api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kTestPath, command_.get()), 1)
      << api.HttpXmlNetGetError(connection_.get());
  EXPECT_EQ(api.HttpXmlNetGetStatus(connection_.get()), 200);
  EXPECT_EQ(api.HttpXmlNetGetContentType(connection_.get()), HTTPXML_TYPE_XML);
  EXPECT_EQ(Text(command_.get(), RESULT), "SUCCESS");
  EXPECT_EQ(Text(command_.get(), ECHOED), tricky);
  EXPECT_EQ(Api().HttpXmlNodeGetTag(Api().HttpXmlCmdFindFirst(command_.get(), -1)), RESPONSE);

  ASSERT_EQ(Log().Size(), 1u);
  const devicesim::LoggedRequest request = Log().Entries()[0];
  EXPECT_EQ(request.requestLine, "POST /cgi-bin/Test.cgi HTTP/1.0");
  // The library's headers in their order, between those libcurl adds.
  EXPECT_EQ(HeaderNames(request), (std::vector<std::string>{"Host", "Accept", "User-Agent", "Date", "Content-Type",
                                                            "Cache-Control", "Content-Length"}));
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.Header("Accept"), "application/*, text/*, image/*");
  EXPECT_EQ(request.Header("User-Agent"), "QELClient");
  EXPECT_EQ(request.Header("Content-Type"), "application/xml");
  EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(request.Header("Authorization"), "");
  EXPECT_TRUE(
      std::regex_match(request.Header("Date"), std::regex("(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d [A-Z][a-z]{2} \\d{4} "
                                                          "\\d\\d:\\d\\d:\\d\\d GMT")))
      << request.Header("Date");
  EXPECT_EQ(request.body,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<REQUEST><COMMAND>ECHO</COMMAND><PARAM><TEXT>"
            "a&lt;b&gt;&amp;c&#x20;&quot;d&quot;&#x20;&apos;e&apos;</TEXT></PARAM></REQUEST>\r\n");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
}

TEST_F(ExchangeTest, RunsASessionStepByStepWithPulledReads) {
  const HttpXmlApiTable& api = Api();
  const std::size_t size = (1u << 20) + 12345;
  api.HttpXmlCmdAddParam(command_.get(), "size", std::to_string(size).c_str());
  api.HttpXmlCmdAddParam(command_.get(), "name", "\xC3\xA9 x/y");
  ASSERT_EQ(api.HttpXmlNetOpenSession(connection_.get(), HttpPort()), 1);
  ASSERT_EQ(
      api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_GET, xwire_testing::kDownloadPath, command_.get()),
      1);
  EXPECT_EQ(api.HttpXmlNetGetStatus(connection_.get()), 200);
  EXPECT_EQ(api.HttpXmlNetGetContentType(connection_.get()), HTTPXML_TYPE_JPEG);
  EXPECT_EQ(api.HttpXmlNetGetContentLength(connection_.get()), static_cast<int>(size));

  std::string body;
  char piece[1000];
  for (;;) {
    int got = -1;
    ASSERT_EQ(api.HttpXmlNetRead(connection_.get(), piece, sizeof piece, &got), 1);
    ASSERT_LE(got, 1000);
    if (got == 0) break;
    body.append(piece, static_cast<std::size_t>(got));
  }
  api.HttpXmlNetCloseSession(connection_.get());
  ASSERT_EQ(body.size(), size);
  for (std::size_t i = 0; i < size; i += 4099) ASSERT_EQ(body[i], xwire_testing::PatternByte(i)) << i;

  const devicesim::LoggedRequest request = Log().Entries()[0];
  // The query goes out as the library built it: upper-case escapes, "+" for a blank.
  EXPECT_EQ(request.target,
            std::string(xwire_testing::kDownloadPath) + "?size=" + std::to_string(size) + "&name=%C3%A9+x%2Fy");
  EXPECT_EQ(request.requestLine, "GET " + request.target + " HTTP/1.0");
  EXPECT_EQ(HeaderNames(request), (std::vector<std::string>{"Host", "Accept", "User-Agent", "Date", "Cache-Control"}))
      << "a GET carries no Content-Type";
}

TEST_F(ExchangeTest, OwnedHandlesMoveAndASessionClosesWithItsOwner) {
  const HttpXmlApiTable& api = Api();
  xwire::XmlCommand first = xwire::CreateXmlCommand(api, kTags);
  ASSERT_TRUE(first);
  const HXMLCMD handle = first.get();
  xwire::XmlCommand second = std::move(first);
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), handle);
  second = xwire::CreateXmlCommand(api, kTags);  // the first object is released here, once
  ASSERT_TRUE(second);
  {
    const xwire::XmlConnection connection = xwire::CreateXmlConnection(api, "127.0.0.1");
    xwire::XmlSession session(connection, HttpPort());
    ASSERT_TRUE(session.IsOpen());
    session.Close();
    EXPECT_FALSE(session.IsOpen());
    // A request needs an open session.
    EXPECT_EQ(
        api.HttpXmlNetSendRequest(connection.get(), HTTPXML_METHOD_GET, xwire_testing::kDownloadPath, second.get()), 0);
    const xwire::XmlSession reopened(connection, HttpPort());
    ASSERT_TRUE(reopened.IsOpen());
    ASSERT_EQ(
        api.HttpXmlNetSendRequest(connection.get(), HTTPXML_METHOD_GET, xwire_testing::kDownloadPath, second.get()), 1);
  }  // the session closed, then the connection released
  EXPECT_EQ(Log().Entries().size(), 1u);

  // A table whose library could not start makes nothing.
  const HttpXmlApiTable none{};
  EXPECT_FALSE(xwire::CreateXmlCommand(none, kTags));
  const xwire::XmlConnection noConnection = xwire::CreateXmlConnection(none, "127.0.0.1");
  EXPECT_FALSE(noConnection);
  EXPECT_FALSE(xwire::XmlSession(noConnection, HttpPort()).IsOpen());
}

TEST_F(ExchangeTest, ReceivesXmlAndFilesOnAnOpenSession) {
  const HttpXmlApiTable& api = Api();
  Build(command_.get(), "ECHO", [&](HXMLCMD c) { api.HttpXmlCmdAddElement(c, TEXT, "one"); });
  ASSERT_EQ(api.HttpXmlNetOpenSession(connection_.get(), HttpPort()), 1);
  ASSERT_EQ(api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_POST, xwire_testing::kTestPath, command_.get()),
            1);
  ASSERT_EQ(api.HttpXmlNetReceiveXml(connection_.get(), command_.get()), 1);
  EXPECT_EQ(Text(command_.get(), ECHOED), "one");

  const std::string file = (platform_testing::CurrentRoot() / "download.jpg").string();
  Command query(kTags);
  api.HttpXmlCmdAddParam(query.get(), "size", "70000");
  ASSERT_EQ(api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_GET, xwire_testing::kDownloadPath, query.get()),
            1);
  ASSERT_EQ(api.HttpXmlNetReceiveToFile(connection_.get(), file.c_str()), 1);
  api.HttpXmlNetCloseSession(connection_.get());
  EXPECT_EQ(FileContents(file).size(), 70000u);
}

TEST_F(ExchangeTest, DownloadsToAFileTruncatedOrAppended) {
  const HttpXmlApiTable& api = Api();
  const std::string file = (platform_testing::CurrentRoot() / "scan.jpg").string();
  std::ofstream(file) << "old content that is longer";
  api.HttpXmlCmdAddParam(command_.get(), "size", "10");
  ASSERT_EQ(api.HttpXmlNetGetToFile(connection_.get(), HttpPort(), xwire_testing::kDownloadPath, command_.get(),
                                    file.c_str(), 0),
            1);
  EXPECT_EQ(FileContents(file), "ABCDEFGHIJ");
  ASSERT_EQ(api.HttpXmlNetGetToFile(connection_.get(), HttpPort(), xwire_testing::kDownloadPath, command_.get(),
                                    file.c_str(), 1),
            1);
  EXPECT_EQ(FileContents(file), "ABCDEFGHIJABCDEFGHIJ");

  // Without a command: no query, an empty body, which is 12031.
  EXPECT_EQ(
      api.HttpXmlNetGetToFile(connection_.get(), HttpPort(), xwire_testing::kDownloadPath, nullptr, file.c_str(), 0),
      0);
  EXPECT_EQ(api.HttpXmlNetGetError(connection_.get()), HTTPXML_ERROR_EMPTY_REPLY);
}

TEST_F(ExchangeTest, SendsParametersAsAFormOrWithoutAType) {
  const HttpXmlApiTable& api = Api();
  api.HttpXmlCmdAddParam(command_.get(), "a", "1");
  api.HttpXmlCmdAddParam(command_.get(), "b", "x y");
  ASSERT_EQ(api.HttpXmlNetOpenSession(connection_.get(), HttpPort()), 1);
  ASSERT_EQ(
      api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_POST, xwire_testing::kUploadPath, command_.get()), 1);
  ASSERT_EQ(api.HttpXmlNetSendRequest(connection_.get(), 7, xwire_testing::kUploadPath, command_.get()), 1);
  ASSERT_EQ(api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_POST, xwire_testing::kUploadPath, nullptr), 1);
  api.HttpXmlNetCloseSession(connection_.get());

  const auto entries = Log().Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(entries[0].body, "a=1&b=x+y");
  EXPECT_EQ(entries[1].method, "POST");
  EXPECT_EQ(entries[1].Header("Content-Type"), "");
  EXPECT_EQ(entries[1].body, "a=1&b=x+y");
  EXPECT_EQ(entries[2].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(entries[2].body, "");
  EXPECT_EQ(entries[2].Header("Content-Length"), "0");
}

TEST_F(ExchangeTest, UploadsAFileWithTheDocumentInAMultipartForm) {
  const HttpXmlApiTable& api = Api();
  const std::string file = (platform_testing::CurrentRoot() / "page.tif").string();
  std::string content(300000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  std::ofstream(file, std::ios::binary) << content;
  api.HttpXmlCmdAddParam(command_.get(), "box", "3");
  Build(command_.get(), "STORE", [](HXMLCMD) {});
  api.HttpXmlCmdSetFilePath(command_.get(), file.c_str());
  ASSERT_EQ(api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kUploadPath, command_.get()), 1)
      << api.HttpXmlNetGetError(connection_.get());
  EXPECT_EQ(Text(command_.get(), PARTS), "3");
  EXPECT_EQ(Text(command_.get(), BINSIZE), "300000");
  EXPECT_EQ(Text(command_.get(), COMMAND), "STORE");
  const devicesim::LoggedRequest request = Log().Entries()[0];
  EXPECT_EQ(request.Header("Content-Type"), "multipart/form-data; boundary=------Tideway");
  EXPECT_NE(request.body.find("Content-Type: image/tiff\r\n\r\n" + content + "\r\n--------Tideway--"),
            std::string::npos);
}

// What a caller gives is sent as it is, or not at all: a form value that would add a "datafile"
// part, a path or user agent that would split the request line or add headers are refused with 87
// before anything reaches the device.
TEST_F(ExchangeTest, TextsThatWouldChangeTheRequestAreRefusedBeforeSending) {
  const HttpXmlApiTable& api = Api();
  const auto refused = [&](const char* path, const char* what) {
    EXPECT_EQ(api.HttpXmlNetPost(connection_.get(), HttpPort(), path, command_.get()), 0) << what;
    EXPECT_EQ(api.HttpXmlNetGetError(connection_.get()), static_cast<int>(ERROR_INVALID_PARAMETER)) << what;
    Build(command_.get(), "STORE", [](HXMLCMD) {});  // a refused send leaves the command as it was
  };
  api.HttpXmlCmdAddParam(command_.get(), "box",
                         "3\r\n--------Tideway\r\nContent-Disposition: form-data; name=\"datafile\"\r\n\r\n"
                         "<REQUEST><COMMAND>ECHO</COMMAND></REQUEST>\r\n");
  Build(command_.get(), "STORE", [](HXMLCMD) {});
  refused(xwire_testing::kUploadPath, "injected part");

  api.HttpXmlCmdReset(command_.get());
  api.HttpXmlCmdAddParam(command_.get(), "a\"; name=\"datafile", "1");
  Build(command_.get(), "STORE", [](HXMLCMD) {});
  refused(xwire_testing::kUploadPath, "quote in a name");

  api.HttpXmlCmdReset(command_.get());
  Build(command_.get(), "ECHO", [](HXMLCMD) {});
  refused("/cgi-bin/Test.cgi HTTP/1.0\r\nX-Injected: 1\r\n\r\nPOST /cgi-bin/Upload.cgi", "path");
  api.HttpXmlNetSetUserAgent(connection_.get(), "QELClient\r\nAuthorization: Basic YWxpY2U6d29uZGVyMWFuZA==");
  refused(xwire_testing::kLoginPath, "user agent");
  EXPECT_EQ(Log().Size(), 0u);

  ASSERT_EQ(api.HttpXmlNetOpenSession(connection_.get(), HttpPort()), 1);
  EXPECT_EQ(api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_GET, "/cgi-bin/\nDownload.cgi", nullptr), 0);
  EXPECT_EQ(api.HttpXmlNetGetError(connection_.get()), static_cast<int>(ERROR_INVALID_PARAMETER));
  api.HttpXmlNetCloseSession(connection_.get());
  EXPECT_EQ(Log().Size(), 0u);
}

TEST_F(ExchangeTest, SendsBasicCredentialsOnlyWithAUser) {
  const HttpXmlApiTable& api = Api();
  Build(command_.get(), "LOGIN", [](HXMLCMD) {});
  api.HttpXmlNetSetCredentials(connection_.get(), "", "wonder1and");
  EXPECT_EQ(api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kLoginPath, command_.get()), 0);
  EXPECT_EQ(api.HttpXmlNetGetError(connection_.get()), HTTPXML_ERROR_STATUS);
  EXPECT_EQ(api.HttpXmlNetGetStatus(connection_.get()), 401);
  EXPECT_EQ(Log().Entries()[0].Header("Authorization"), "");

  api.HttpXmlNetSetCredentials(connection_.get(), "alice", "wrong");
  EXPECT_EQ(api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kLoginPath, command_.get()), 0);
  EXPECT_EQ(api.HttpXmlNetGetStatus(connection_.get()), 401);

  api.HttpXmlNetSetCredentials(connection_.get(), "alice", "wonder1and");
  ASSERT_EQ(api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kLoginPath, command_.get()), 1);
  EXPECT_EQ(Text(command_.get(), USER), "alice");
  EXPECT_EQ(Log().Entries()[2].Header("Authorization"), "Basic YWxpY2U6d29uZGVyMWFuZA==");
  EXPECT_EQ(HeaderNames(Log().Entries()[2]),
            (std::vector<std::string>{"Host", "Accept", "User-Agent", "Date", "Authorization", "Content-Type",
                                      "Cache-Control", "Content-Length"}));
}

TEST_F(ExchangeTest, PasswordElementsTravelScrambledWithTheDateKey) {
  const HttpXmlApiTable& api = Api();
  for (const auto& [password, result] : {std::pair{"wonder1and", "SUCCESS"}, std::pair{"guess", "FAIL_PASSWORD"}}) {
    api.HttpXmlCmdReset(command_.get());
    Build(command_.get(), "CHECKPASSWORD", [&, password = password](HXMLCMD c) {
      api.HttpXmlCmdAddElement(c, USER_NAME, "alice");
      api.HttpXmlNodeSetEncrypt(api.HttpXmlCmdAddElement(c, PASSWORD, password), 1);
    });
    ASSERT_EQ(api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kPasswordPath, command_.get()), 1);
    EXPECT_EQ(Text(command_.get(), RESULT), result) << password;
  }
  for (const devicesim::LoggedRequest& request : Log().Entries()) {
    EXPECT_EQ(request.body.find("wonder1and"), std::string::npos);
    EXPECT_TRUE(std::regex_search(request.body, std::regex("<PASSWORD>[0-9A-F]{64}</PASSWORD>")));
  }
}

TEST_F(ExchangeTest, UserAgentAndResetRestoreTheDefaults) {
  const HttpXmlApiTable& api = Api();
  api.HttpXmlNetSetUserAgent(connection_.get(), "Scanner/2");
  api.HttpXmlNetSetAccessType(connection_.get(), 1);
  api.HttpXmlNetSetAccessType(connection_.get(), 2);  // ignored
  api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kUploadPath, command_.get());
  api.HttpXmlNetReset(connection_.get());
  api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kUploadPath, command_.get());
  api.HttpXmlNetSetUserAgent(connection_.get(), "X");
  api.HttpXmlNetSetUserAgent(connection_.get(), nullptr);
  api.HttpXmlNetPost(connection_.get(), HttpPort(), xwire_testing::kUploadPath, command_.get());
  const auto entries = Log().Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Header("User-Agent"), "Scanner/2");
  EXPECT_EQ(entries[1].Header("User-Agent"), "QELClient");
  EXPECT_EQ(entries[2].Header("User-Agent"), "QELClient");
}

}  // namespace
