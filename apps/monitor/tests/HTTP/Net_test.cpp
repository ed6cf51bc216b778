// The HTTP layer against the device simulator: what goes on the wire, how statuses and replies
// map to the error classes, and how bodies are received.
#include <gtest/gtest.h>

#include <string>

#include "HTTP/Cmd.h"
#include "HTTP/Errors.h"
#include "HTTP/Net.h"
#include "HTTP/Parser.h"
#include "HTTP/Query.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/error.h"

namespace Watchpost::HTTP {
namespace {

using Command::BasicNode;
using Command::Cmd;
using Command::ETag;
using Command::Tag;

const Timeout kTimeout{5000, 0, 5000, 5000};
const std::string kSettingsPath = "/cgi-bin/GetMachineSettings.cgi";

class NetTest : public devicesim::testing::SimulatorFixture {
 protected:
  void Configure(devicesim::Simulator& sim) override {
    // Replies the device never gives, to show how the layer takes them.
    sim.Routes().Add({.method = "POST",
                      .path = "/html",
                      .body = devicesim::RouteBody::Raw,
                      .handler = [](const devicesim::Request&, devicesim::Device&) {
                        // The body is well-formed XML, so only the content type can make the
                        // reader refuse it.
                        return devicesim::Answer{
                            200, {{"Content-Type", "text/html"}}, "<RESPONSE><RESULT>SUCCESS</RESULT></RESPONSE>"};
                      }});
    sim.Routes().Add(
        {.method = "GET",
         .path = "/huge",
         .body = devicesim::RouteBody::Raw,
         .handler = [](const devicesim::Request&, devicesim::Device&) {
           // One byte above the receive limit is the smallest body that has to be refused.
           return devicesim::Answer{200, {{"Content-Type", "image/jpeg"}}, std::string(kMaxReceiveBytes + 1, 'x')};
         }});
    sim.Routes().Add({.method = "GET",
                      .path = "/bytes",
                      .body = devicesim::RouteBody::Raw,
                      .handler = [](const devicesim::Request&, devicesim::Device&) {
                        std::string body(200000, '\0');
                        // The pattern takes the low byte of i * 7, so index 37 holds 259 - 256 =
                        // 3. It includes zero bytes, at 0 and 256 for example, which would expose
                        // a receiver that treats the body as a C string. Lost or shifted bytes
                        // show up as well, because the pattern repeats only every 256 bytes.
                        for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
                        return devicesim::Answer{200, {{"Content-Type", "image/jpeg"}}, body};
                      }});
  }

  static Cmd SettingsRequest() {
    Cmd cmd;
    // Tag opens an element, BasicNode adds a leaf with its text, and ETag closes the element
    // opened last.
    cmd << Tag("REQUEST") << BasicNode<std::string>("COMMAND", "GETMACHINESETTINGS") << ETag();
    return cmd;
  }
};

TEST_F(NetTest, PostsTheElementTreeAndReadsTheXmlReply) {
  Net net("127.0.0.1");
  net.Open(HttpPort(), false, kTimeout);
  EXPECT_TRUE(net.IsOpen());
  // The temporary Cmd lives until the end of this statement, so what Get returns stays usable for
  // the whole Send.
  net.Send(Net::MethodTag::Post, kSettingsPath, SettingsRequest().Get());
  XML::Parser parser;
  net.RecvXml(parser);
  EXPECT_EQ((*parser.Find("MACHINENAME")).GetString(), "Simulated MFP");
  EXPECT_EQ(net.GetContentKind(), ContentKind::Xml);

  const auto logged = Log().ForPath(kSettingsPath);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].requestLine, "POST " + kSettingsPath + " HTTP/1.0");
  EXPECT_NE(logged[0].body.find("<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>"), std::string::npos)
      << logged[0].body;
  // No credentials were given, so the request must not carry any.
  EXPECT_EQ(logged[0].Header("Authorization"), "");
}

// The status is judged inside Send, before any body is asked for. Only 403 has a class of its own;
// a redirect such as 302 counts as a ServerError like the 4xx and 5xx rows.
TEST_F(NetTest, StatusesMapToTheirClasses) {
  const struct {
    int status;
    const char* expected;
  } cases[] = {{403, "NoAuthority"}, {401, "ServerError"}, {404, "ServerError"},
               {500, "ServerError"}, {302, "ServerError"}, {200, "none"}};
  for (const auto& c : cases) {
    Faults().Set(kSettingsPath, devicesim::Fault::WithStatus(c.status));
    // A new Net for each row keeps a failed exchange from affecting the next one.
    Net net("127.0.0.1");
    net.Open(HttpPort(), false, kTimeout);
    std::string caught = "none";
    // Handlers are tried in order, so Error comes last and catches only what the two specific
    // classes did not take.
    try {
      net.Send(Net::MethodTag::Post, kSettingsPath, SettingsRequest().Get());
    } catch (const NoAuthority&) {
      caught = "NoAuthority";
    } catch (const ServerError&) {
      caught = "ServerError";
    } catch (const Error&) {
      caught = "Error";
    }
    EXPECT_EQ(caught, c.expected) << c.status;
  }
}

TEST_F(NetTest, ARefusedConnectionIsAnErrorOfTheFamily) {
  // The port is read while the simulator still runs, because it is needed after the stop.
  const int closedPort = HttpPort();
  Sim().Stop();
  Net net("127.0.0.1");
  // Both calls stand inside the try block, since the test leaves open which of them reports the
  // refusal. An exception outside the Error family would escape and fail the test.
  try {
    net.Open(closedPort, false, kTimeout);
    net.Send(Net::MethodTag::Post, kSettingsPath, SettingsRequest().Get());
    FAIL() << "a stopped device answered";
  } catch (const Error&) {
  }
}

TEST_F(NetTest, AnHtmlReplyIsNoXmlReplyEvenWhenItParses) {
  Net net("127.0.0.1");
  net.Open(HttpPort(), false, kTimeout);
  // Send goes through because the status is 200; the refusal comes only when the reply is read as
  // XML.
  net.Send(Net::MethodTag::Post, "/html", SettingsRequest().Get());
  XML::Parser parser;
  EXPECT_THROW(net.RecvXml(parser), InvalidResponse);
}

// Four bodies are received, each over its own Net: a complete one, one above the limit, one cut
// off and one that is empty.
TEST_F(NetTest, RecvTakesTheWholeBodyAndRefusesWhatItCannotTrust) {
  {
    Net net("127.0.0.1");
    net.Open(HttpPort(), false, kTimeout);
    net.Send(Net::MethodTag::Get, "/bytes", nullptr);
    const auto body = net.Recv();
    ASSERT_EQ(body.size(), 200000u);
    bool same = true;
    // This recomputes the route's pattern. The flag gathers the result so that a wrong body gives
    // one failure and not up to 200,000.
    for (std::size_t i = 0; i < body.size(); ++i) same = same && body[i] == static_cast<std::uint8_t>(i * 7);
    EXPECT_TRUE(same);
    EXPECT_EQ(net.GetContentKind(), ContentKind::Jpeg);
  }
  {
    Net net("127.0.0.1");
    net.Open(HttpPort(), false, kTimeout);
    net.Send(Net::MethodTag::Get, "/huge", nullptr);
    EXPECT_THROW(net.Recv(), InvalidResponse) << "a length above the bound is never allocated";
  }
  {
    // The device announces a body and closes before it.
    Faults().Set("/bytes", devicesim::Fault::Do(devicesim::FaultAction::Close));
    Net net("127.0.0.1");
    net.Open(HttpPort(), false, kTimeout);
    net.Send(Net::MethodTag::Get, "/bytes", nullptr);
    EXPECT_THROW(net.Recv(), Error) << "a short body is no zero-filled body";
  }
  {
    // This fault takes the place of the Close fault on the same path. An empty body is a valid
    // reply, so Recv returns an empty buffer and does not throw.
    Faults().Set("/bytes", devicesim::Fault::Do(devicesim::FaultAction::Empty));
    Net net("127.0.0.1");
    net.Open(HttpPort(), false, kTimeout);
    net.Send(Net::MethodTag::Get, "/bytes", nullptr);
    EXPECT_TRUE(net.Recv().empty());
  }
}

TEST_F(NetTest, OpeningAgainClosesTheFirstSession) {
  Net net("127.0.0.1");
  net.Open(HttpPort(), false, kTimeout);
  // The second Open replaces the first session without a Close in between, and the single logged
  // request shows that nothing was sent twice.
  net.Open(HttpPort(), false, kTimeout);
  net.Send(Net::MethodTag::Post, kSettingsPath, SettingsRequest().Get());
  XML::Parser parser;
  net.RecvXml(parser);
  EXPECT_EQ(Log().ForPath(kSettingsPath).size(), 1u);
}

TEST(NetCreateTest, AConnectionTheLibraryCannotMakeIsAnErrorByTheLastError) {
  // The library refuses an empty host without a word of its own: the thread's last error tells.
  SetLastError(12029);
  // The last error decides the type of the exception: 12029 gives Error, whereas
  // ERROR_INVALID_PARAMETER below gives a plain system_error that carries the code. It has to be
  // set directly before the constructor, because other calls on the thread may change it.
  EXPECT_THROW(Net(""), Error) << "an error of the HTTP stack";
  SetLastError(ERROR_INVALID_PARAMETER);
  try {
    Net net("");
    FAIL();
  } catch (const Error&) {
    FAIL() << "not of the HTTP stack";
  } catch (const bramble::system_error& failure) {
    EXPECT_EQ(failure.code().value(), static_cast<int>(ERROR_INVALID_PARAMETER));
  }
}

TEST(CmdTest, AnElementOutsideTheTableIsRefused) {
  Cmd cmd;
  // The refusal comes while the tree is being built, so a misspelt element name never gets as far
  // as Send.
  EXPECT_THROW(cmd << Tag("REQUEST") << Tag("NOSUCHNAME"), SystemError);
  EXPECT_THROW(cmd << BasicNode<long>("request", 1), SystemError) << "names compare with case";
}

TEST_F(NetTest, OnlyTheNextLeafIsScrambledAndATagDoesNotConsumeTheMark) {
  Cmd cmd;
  cmd << Tag("REQUEST") << BasicNode<std::string>("COMMAND", "SUBSCRIBETOFEED");
  // The mark waits for the next leaf: the PARAM tag passes it on, PASSWORD uses it up, and
  // USERNAME goes out in clear text.
  cmd.EncryptNext();
  cmd << Tag("PARAM") << BasicNode<std::string>("PASSWORD", "secret") << BasicNode<std::string>("USERNAME", "alice")
      << ETag() << ETag();
  Net net("127.0.0.1");
  net.Open(HttpPort(), false, kTimeout);
  // No route serves this path, so Send throws, but the simulator logs the request anyway, and the
  // log is all the test needs.
  EXPECT_THROW(net.Send(Net::MethodTag::Post, "/nowhere", cmd.Get()), ServerError);
  const auto logged = Log().ForPath("/nowhere");
  ASSERT_EQ(logged.size(), 1u);
  const std::string& body = logged[0].body;
  EXPECT_EQ(body.find("secret"), std::string::npos) << body;
  EXPECT_NE(body.find("<USERNAME>alice</USERNAME>"), std::string::npos) << body;
  const auto open = body.find("<PASSWORD>");
  ASSERT_NE(open, std::string::npos);
  // The 10 is the length of "<PASSWORD>", so this cuts out the text between the two tags.
  const std::string scrambled = body.substr(open + 10, body.find("</PASSWORD>") - open - 10);
  // The 6 characters of "secret" go out as 64 upper-case hex digits, which stand for 32 bytes.
  EXPECT_EQ(scrambled.size(), 64u) << scrambled;
  EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos) << scrambled;
}

TEST(QueryTest, PairsJoinInOrderWithTheirTextEncoded) {
  EXPECT_EQ(Query().ToString(), "");
  Query query;
  query.Add("IFM", "1").Add("UN", "a b");
  const std::string text = query.ToString();
  // Both usual encodings of a space are accepted; the order of the pairs is fixed.
  EXPECT_TRUE(text == "IFM=1&UN=a%20b" || text == "IFM=1&UN=a+b") << text;
}

}  // namespace
}  // namespace Watchpost::HTTP
