/*
 * Runs a simulator with a few extra routes and checks what clients get back and what the log
 * records. A request passes the route lookup, the body limit and, unless the route is raw, the
 * body parser before its handler builds the answer. Most tests send through the HTTP client
 * helper; where the exact bytes of a request head matter, Exchange writes them to a socket itself.
 * The last test works on a RouteTable alone, without a server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "devicesim/command_answers.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using testing::HttpCall;
using testing::MultipartBody;
using testing::MultipartContentType;
using testing::Send;

// Kept small so that the tests for oversized bodies need to send little more than 64 KiB.
constexpr std::size_t kBodyLimit = 64 * 1024;
const std::string kSettingsPath = "/cgi-bin/GetMachineSettings.cgi";

class DevicesimRoutingTest : public testing::SimulatorFixture {
 protected:
  SimulatorOptions Options() const override {
    SimulatorOptions options;
    options.maxBodyBytes = kBodyLimit;
    return options;
  }

  // The three added routes make visible what a handler receives: echo reports the parsed form, raw
  // returns the body itself, and failing throws.
  void Configure(Simulator& simulator) override {
    Route echo;
    echo.path = "/echo.cgi";
    echo.handler = [](const Request& request, Device&) {
      // The answer lists the document's root name, or a dash without one, and then the size of
      // each part, so a test can compare the whole parse result as one string.
      std::string seen = request.document ? request.document->name : "-";
      for (const FormPart& part : request.parts) seen += " " + part.name + "=" + std::to_string(part.content.size());
      return TextAnswer(200, seen);
    };
    simulator.Routes().Add(echo);

    Route raw;
    raw.path = "/raw.cgi";
    raw.body = RouteBody::Raw;
    raw.handler = [](const Request& request, Device&) {
      // The prefix tells whether a document was parsed, which must not happen on a raw route.
      return TextAnswer(200, (request.document ? "parsed " : "raw ") + request.body);
    };
    simulator.Routes().Add(raw);

    Route failing;
    failing.method = "GET";
    failing.path = "/failing.cgi";
    // The return type is spelled out because a lambda that does nothing but throw would be deduced
    // to return void, which does not fit a handler that returns an Answer.
    failing.handler = [](const Request&, Device&) -> Answer { throw std::runtime_error("boom"); };
    simulator.Routes().Add(failing);
  }

  HttpCall Post(const std::string& path, std::string body, std::string contentType = "application/xml") {
    HttpCall call;
    call.url = HttpUrl(path);
    call.body = std::move(body);
    call.contentType = std::move(contentType);
    return call;
  }
};

TEST_F(DevicesimRoutingTest, HandlerGetsTheDocumentAndEveryPartOfAForm) {
  // The document text is 39 characters long, and the 1000 zero bytes show that part content is not
  // cut at a NUL. The newline at the end of the expected reply is not in the handler's string;
  // TextAnswer's reply carries it.
  const std::string form = MultipartBody({{"version", "1", ""},
                                          {"datafile", "<REQUEST><COMMAND>X</COMMAND></REQUEST>", "application/xml"},
                                          {"binfile", std::string(1000, '\0'), "application/octet-stream"}});
  const auto reply = Send(Post("/echo.cgi", form, MultipartContentType()));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "REQUEST version=1 datafile=39 binfile=1000\n");
}

TEST_F(DevicesimRoutingTest, RawRouteGetsTheBodyUnparsed) {
  // Neither the type nor the text is XML, so a route that parses its body would refuse this
  // request.
  const auto reply = Send(Post("/raw.cgi", "a=1&b=<", "application/x-www-form-urlencoded"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "raw a=1&b=<\n");
}

TEST_F(DevicesimRoutingTest, BadRequestsGetWhatTheDeviceAnswers) {
  const std::string xmlPrologue = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  // Two layers of refusal are covered. A wrong path, method or body fails with an HTTP error
  // status, while a well-formed document with an unknown command gets status 200 and the failure
  // inside the XML: a RESULT text for REQUEST, a CODE number for JOB.
  const struct {
    const char* name;
    HttpCall call;
    long status;
    std::string body;  // exact when not empty
  } cases[] = {
      {"unknown path", Post("/cgi-bin/Nothing.cgi", "<REQUEST/>"), 404, ""},
      {"method the path does not take",
       [&] {
         HttpCall call = Post(kSettingsPath, "");
         call.method = "GET";
         return call;
       }(),
       405, ""},
      {"malformed XML", Post(kSettingsPath, "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND>"), 400, ""},
      {"no document", Post(kSettingsPath, ""), 400, ""},
      {"no COMMAND", Post(kSettingsPath, "<REQUEST><PARAM/></REQUEST>"), 400, ""},
      {"other root", Post(kSettingsPath, "<RESPONSE><COMMAND>GETMACHINESETTINGS</COMMAND></RESPONSE>"), 400, ""},
      {"form without datafile", Post(kSettingsPath, MultipartBody({{"version", "1", ""}}), MultipartContentType()), 400,
       ""},
      {"document sent as a form",
       Post(kSettingsPath, "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>",
            "application/x-www-form-urlencoded"),
       400, ""},
      {"two datafile parts",
       Post(kSettingsPath,
            MultipartBody({{"datafile", "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>", "application/xml"},
                           {"datafile", "<REQUEST><COMMAND>X</COMMAND></REQUEST>", "application/xml"}}),
            MultipartContentType()),
       400, ""},
      {"unknown REQUEST command", Post(kSettingsPath, "<REQUEST><COMMAND>FORMAT_DISK</COMMAND></REQUEST>"), 200,
       xmlPrologue + "<RESPONSE><RESULT>FAIL_UNKNOWN_COMMAND</RESULT></RESPONSE>\r\n"},
      {"unknown JOB command", Post(kSettingsPath, "<JOB><COMMAND>SHRED</COMMAND><TYPE>X</TYPE></JOB>"), 200,
       xmlPrologue + "<RESPONSE><CODE>800</CODE></RESPONSE>\r\n"},
      {"handler throws",
       [&] {
         HttpCall call = Post("/failing.cgi", "");
         call.method = "GET";
         return call;
       }(),
       500, ""},
      {"very long path", Post("/" + std::string(8000, 'a'), ""), 404, ""},
  };
  for (const auto& c : cases) {
    const auto reply = Send(c.call);
    // The transfer itself must succeed even for the throwing handler and the 8000-character path:
    // the simulator answers instead of dropping the connection.
    EXPECT_EQ(reply.code, CURLE_OK) << c.name;
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (!c.body.empty()) {
      EXPECT_EQ(reply.body, c.body) << c.name;
    }
  }
  EXPECT_EQ(Send(Post("/echo.cgi", "<A/>")).status, 200) << "still serving";
  // A 405 reply has to name the methods the path does take, so this case is sent once more to look
  // at its Allow header.
  const auto notAllowed = Send([&] {
    HttpCall call = Post(kSettingsPath, "");
    call.method = "GET";
    return call;
  }());
  EXPECT_EQ(notAllowed.Header("Allow"), "POST");
}

TEST_F(DevicesimRoutingTest, RefusesBodiesOverTheLimit) {
  // One byte over the limit is refused and exactly 65536 bytes pass. The raw route is used because
  // a run of x is not XML and would otherwise fail with 400 for that reason.
  const std::string big(kBodyLimit + 1, 'x');
  EXPECT_EQ(Send(Post("/raw.cgi", big)).status, 413);
  HttpCall chunked = Post("/raw.cgi", big);
  // A chunked request announces no total length, so the limit has to hold against the bytes as
  // they arrive and not just against Content-Length.
  chunked.headers.push_back("Transfer-Encoding: chunked");
  EXPECT_EQ(Send(chunked).status, 413);
  EXPECT_EQ(Send(Post("/raw.cgi", std::string(kBodyLimit, 'x'))).status, 200);
}

TEST_F(DevicesimRoutingTest, LogsWhatTheDeviceReceived) {
  // The two clock readings bracket both requests, so the logged times can be checked without
  // knowing them exactly.
  const auto before = std::chrono::system_clock::now();
  HttpCall call = Post("/raw.cgi?version=2", "first");
  call.headers.push_back("X-Client: test");
  Send(call);
  Send(Post("/cgi-bin/Nothing.cgi", "second"));
  const auto after = std::chrono::system_clock::now();

  const auto entries = Log().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].scheme, "http");
  EXPECT_EQ(entries[0].method, "POST");
  // The path leaves out the query, which target keeps, so ForPath finds the request whatever its
  // query was.
  EXPECT_EQ(entries[0].path, "/raw.cgi");
  EXPECT_EQ(entries[0].target, "/raw.cgi?version=2");
  // Sent as X-Client and looked up in lower case: the header lookup ignores case.
  EXPECT_EQ(entries[0].Header("x-client"), "test");
  EXPECT_EQ(entries[0].Header("Content-Type"), "application/xml");
  EXPECT_EQ(entries[0].body, "first");
  EXPECT_GE(entries[0].time, before);
  EXPECT_LE(entries[1].time, after);
  // A request that matched no route is logged too.
  EXPECT_EQ(entries[1].path, "/cgi-bin/Nothing.cgi");
  EXPECT_EQ(Log().ForPath("/raw.cgi").size(), 1u);
}

// Sends `bytes` on a connection of its own and reads until the simulator closes it.
std::string Exchange(std::uint16_t port, const std::string& bytes) {
  // A plain socket is used because an HTTP client library would add header lines of its own.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
  // would end the whole test program.
  EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  std::string reply;
  char buffer[4096];
  // Ends on 0, when the simulator has closed the connection, and on -1, an error. If the simulator
  // kept the connection open, this would block, so the last request sent must be one after which
  // it closes.
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
    reply.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return reply;
}

// The log keeps each request's head as it came: the request line with its version and the header
// lines in their order and spelling, also for the second request on a kept connection.
TEST_F(DevicesimRoutingTest, LogsEachRequestHeadAsItCame) {
  const std::string first =
      "POST /raw.cgi?x=%C3%A9 HTTP/1.1\r\nZ-Last: 1\r\nhost: 127.0.0.1\r\nA-First:  two  blanks\r\n"
      "Content-Length: 5\r\n\r\nfirst";
  const std::string second =
      "POST /raw.cgi HTTP/1.1\r\nHost: h\r\nConnection: close\r\nContent-Length: 6\r\n\r\nsecond";
  // Both requests go out in one write, so the second is already waiting while the first is
  // answered. HTTP/1.1 keeps the connection after the first; the Connection: close of the second
  // lets Exchange return.
  const std::string reply = Exchange(HttpPort(), first + second);
  EXPECT_NE(reply.find("raw first"), std::string::npos) << reply;
  EXPECT_NE(reply.find("raw second"), std::string::npos) << reply;
  // HTTP/1.0 closes after the answer by default, so no Connection header is needed. The reply is
  // ignored because just the log entry matters.
  Exchange(HttpPort(), "GET /raw.cgi HTTP/1.0\r\nX: y\r\n\r\n");

  const auto entries = Log().Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].version, "HTTP/1.1");
  // The percent escapes stay as they were sent, not decoded.
  EXPECT_EQ(entries[0].requestLine, "POST /raw.cgi?x=%C3%A9 HTTP/1.1");
  EXPECT_EQ(entries[0].headerLines,
            (std::vector<std::string>{"Z-Last: 1", "host: 127.0.0.1", "A-First:  two  blanks", "Content-Length: 5"}));
  EXPECT_EQ(entries[0].body, "first");
  EXPECT_EQ(entries[1].requestLine, "POST /raw.cgi HTTP/1.1");
  EXPECT_EQ(entries[1].headerLines, (std::vector<std::string>{"Host: h", "Connection: close", "Content-Length: 6"}));
  EXPECT_EQ(entries[1].body, "second");
  EXPECT_EQ(entries[2].version, "HTTP/1.0");
  EXPECT_EQ(entries[2].requestLine, "GET /raw.cgi HTTP/1.0");
  EXPECT_EQ(entries[2].headerLines, std::vector<std::string>{"X: y"});
}

// Over HTTPS too: the header lines keep the client's spelling and order.
TEST_F(DevicesimRoutingTest, LogsTheHeadAsItCameOverHttps) {
  HttpCall call = Post("/raw.cgi?x=1", "body");
  call.url = HttpsUrl("/raw.cgi?x=1");
  call.caFile = CertificateFile();
  // The odd case and the double blanks would be lost if the lines were rebuilt from parsed
  // headers.
  call.headers = {"Z-Last: 1", "a-FIRST:  two  blanks"};
  ASSERT_EQ(Send(call).status, 200);

  const auto entries = Log().Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].scheme, "https");
  EXPECT_EQ(entries[0].requestLine, "POST /raw.cgi?x=1 HTTP/1.1");
  // The client library adds header lines of its own, so the test compares the positions of the two
  // lines instead of the whole list.
  const std::vector<std::string>& lines = entries[0].headerLines;
  const auto last = std::find(lines.begin(), lines.end(), "Z-Last: 1");
  const auto first = std::find(lines.begin(), lines.end(), "a-FIRST:  two  blanks");
  // This also covers a missing Z-Last line: last would then be end(), which cannot come before
  // first.
  EXPECT_TRUE(last < first && first != lines.end()) << ::testing::PrintToString(lines);
  EXPECT_EQ(entries[0].body, "body");
}

TEST(DevicesimRouteTableTest, CommandsOfOnePathShareTheirCredentialRule) {
  RouteTable routes;
  const CommandHandler handler = [](const Request&, const CommandDocument&, Device&) {
    return XmlAnswer(ResultResponse(kResultSuccess));
  };
  routes.AddCommand("/x.cgi", "A", handler, true);
  routes.AddCommand("/x.cgi", "B", handler, true);
  // The path already has two commands registered with true, so adding one with false is a
  // programming error and throws.
  EXPECT_THROW(routes.AddCommand("/x.cgi", "C", handler, false), std::logic_error);
  // Several commands on one path still count as one POST entry.
  EXPECT_EQ(routes.MethodsOf("/x.cgi"), std::vector<std::string>{"POST"});
}

}  // namespace
}  // namespace devicesim
