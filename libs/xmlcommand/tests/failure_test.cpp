// How the library reports a device that refuses, times out, answers badly or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "canned_reply_server.h"
#include "device_routes.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform_testing/fresh_root.h"
#include "tavxwire/tavxwire.h"
#include "xwire_library.h"

namespace {

using devicesim::Fault;
using devicesim::FaultAction;
using xwire_testing::Api;

const char* const kTags[] = {"REQUEST", "COMMAND", "RESULT", nullptr};

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FailureTest : public devicesim::testing::SimulatorFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    SimulatorFixture::SetUp();
    BuildEcho();
  }
  void BuildEcho() {
    Api().HttpXmlCmdReset(command_.get());
    Api().HttpXmlCmdBeginElement(command_.get(), 0);
    Api().HttpXmlCmdAddElement(command_.get(), 1, "ECHO");
  }
  void Configure(devicesim::Simulator& simulator) override { xwire_testing::AddTestRoutes(simulator); }

  // The one-shot POST's result and the connection's error.
  std::pair<int, int> Post(int port, const char* path = xwire_testing::kTestPath) {
    const int result = Api().HttpXmlNetPost(connection_.get(), port, path, command_.get());
    return {result, Api().HttpXmlNetGetError(connection_.get())};
  }

  xwire_testing::Connection connection_{"127.0.0.1"};
  xwire_testing::Command command_{kTags};
};

TEST_F(FailureTest, DeviceAnswersThatAreNotAnXmlReply) {
  struct Case {
    Fault fault;
    int error;
    int status;
  };
  const Case cases[] = {
      {Fault::WithStatus(404), HTTPXML_ERROR_STATUS, 404},
      {Fault::WithStatus(503), HTTPXML_ERROR_STATUS, 503},
      {Fault::Do(FaultAction::MalformedBody), 160, 200},
      {Fault::Do(FaultAction::Empty), HTTPXML_ERROR_EMPTY_REPLY, 200},
      {Fault::Do(FaultAction::Close), HTTPXML_ERROR_EMPTY_REPLY, 200},
  };
  for (const Case& c : cases) {
    Faults().Set(xwire_testing::kTestPath, c.fault);
    EXPECT_EQ(Post(HttpPort()), std::make_pair(0, c.error)) << devicesim::FaultActionName(c.fault.action);
    EXPECT_EQ(Api().HttpXmlNetGetStatus(connection_.get()), c.status);
  }
  Faults().ClearAll();
  BuildEcho();  // the malformed reply's elements replaced the request
  EXPECT_EQ(Post(HttpPort()), std::make_pair(1, 0)) << "the connection works again";
}

TEST_F(FailureTest, ARefusedConnectionLeavesNoStatus) {
  const std::uint16_t port = HttpPort();
  Sim().Stop();
  EXPECT_EQ(Post(port), std::make_pair(0, 12029));
  EXPECT_EQ(Api().HttpXmlNetGetStatus(connection_.get()), 0);
}

TEST_F(FailureTest, TheWatchdogEndsADeviceThatNeverAnswers) {
  Faults().Set(xwire_testing::kTestPath, Fault::Do(FaultAction::NoAnswer));
  Api().HttpXmlNetSetTimeouts(connection_.get(), 1000, 0, 300, 300);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Post(HttpPort()), std::make_pair(0, HTTPXML_ERROR_TIMEOUT));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::seconds(20));
}

TEST_F(FailureTest, ADelayWithinTheLimitsIsNoFailure) {
  Faults().Set(xwire_testing::kTestPath, Fault::Delay(std::chrono::milliseconds(300)));
  Api().HttpXmlNetSetTimeouts(connection_.get(), 1000, 0, 5000, 5000);
  EXPECT_EQ(Post(HttpPort()), std::make_pair(1, 0));
}

TEST_F(FailureTest, OperationsOutOfOrderFailWithoutHarm) {
  const HttpXmlApiTable& api = Api();
  char buffer[16];
  int got = 0;
  EXPECT_EQ(api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_POST, "/x", nullptr), 0) << "no session";
  EXPECT_NE(api.HttpXmlNetGetError(connection_.get()), HTTPXML_ERROR_NONE);
  EXPECT_EQ(api.HttpXmlNetRead(connection_.get(), buffer, sizeof buffer, &got), 0);
  ASSERT_EQ(api.HttpXmlNetOpenSession(connection_.get(), HttpPort()), 1);
  EXPECT_EQ(api.HttpXmlNetReceiveXml(connection_.get(), command_.get()), 0) << "nothing sent yet";
  api.HttpXmlNetCloseSession(connection_.get());
  api.HttpXmlNetCloseSession(connection_.get());
}

TEST_F(FailureTest, AHostTextCannotBecomeAPathOrACredential) {
  for (const std::string host : {"127.0.0.1/cgi-bin/Test.cgi?", "user@127.0.0.1", "127.0.0.1 x"}) {
    xwire_testing::Connection connection(host.c_str());
    EXPECT_EQ(Api().HttpXmlNetPost(connection.get(), HttpPort(), xwire_testing::kTestPath, command_.get()), 0) << host;
    EXPECT_NE(Api().HttpXmlNetGetError(connection.get()), HTTPXML_ERROR_NONE) << host;
  }
  EXPECT_TRUE(Log().Entries().empty());
}

// A reply that is not HTTP at all is a protocol error the caller can act on (12152, no status),
// not a shortage of memory or an unknown scheme.
TEST_F(FailureTest, RepliesThatAreNotHttpAreInvalidServerResponses) {
  const std::string replies[] = {
      "garbage\r\n\r\n<RESPONSE/>",
      "HTTP/1.0 200 OK\r\nX-Filler: " + std::string(200 * 1024, 'a') + "\r\n\r\n<RESPONSE/>",
      "HTTP/1.0 2x0 OK\r\n\r\n<RESPONSE/>",
  };
  for (const std::string& reply : replies) {
    xwire_testing::CannedReplyServer device(reply);
    EXPECT_EQ(Post(device.Port()), std::make_pair(0, static_cast<int>(HTTPXML_ERROR_STATUS))) << reply.substr(0, 24);
    EXPECT_EQ(Api().HttpXmlNetGetStatus(connection_.get()), 0) << reply.substr(0, 24);
  }
}

// A download that fails leaves the file as it was: the new body replaces it, or is appended to
// it, only once it came whole.
TEST_F(FailureTest, AFailedDownloadLeavesTheFileAsItWas) {
  const HttpXmlApiTable& api = Api();
  const std::string file = (platform_testing::CurrentRoot() / "scan.jpg").string();
  const std::string old = "the scan of yesterday";
  std::ofstream(file, std::ios::binary) << old;
  xwire_testing::Command query(kTags);
  api.HttpXmlCmdAddParam(query.get(), "size", "10");
  const auto download = [&](int port, int append) {
    return api.HttpXmlNetGetToFile(connection_.get(), port, xwire_testing::kDownloadPath, query.get(), file.c_str(),
                                   append);
  };

  Faults().Set(xwire_testing::kDownloadPath, Fault::Do(FaultAction::Close));
  for (const int append : {0, 1}) {
    EXPECT_EQ(download(HttpPort(), append), 0) << append;
    EXPECT_EQ(api.HttpXmlNetGetError(connection_.get()), HTTPXML_ERROR_EMPTY_REPLY) << append;
    EXPECT_EQ(Contents(file), old) << append;
  }
  ASSERT_EQ(api.HttpXmlNetOpenSession(connection_.get(), HttpPort()), 1);
  ASSERT_EQ(api.HttpXmlNetSendRequest(connection_.get(), HTTPXML_METHOD_GET, xwire_testing::kDownloadPath, query.get()),
            1);
  EXPECT_EQ(api.HttpXmlNetReceiveToFile(connection_.get(), file.c_str()), 0);
  api.HttpXmlNetCloseSession(connection_.get());
  EXPECT_EQ(Contents(file), old);

  // A body cut after its first bytes.
  xwire_testing::CannedReplyServer cut("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
  for (const int append : {0, 1}) {
    EXPECT_EQ(download(cut.Port(), append), 0) << append;
    EXPECT_NE(api.HttpXmlNetGetError(connection_.get()), HTTPXML_ERROR_NONE) << append;
    EXPECT_EQ(Contents(file), old) << append;
  }

  Faults().ClearAll();
  ASSERT_EQ(download(HttpPort(), 1), 1);
  EXPECT_EQ(Contents(file), old + "ABCDEFGHIJ");
  ASSERT_EQ(download(HttpPort(), 0), 1);
  EXPECT_EQ(Contents(file), "ABCDEFGHIJ");
  for (const auto& entry : std::filesystem::directory_iterator(platform_testing::CurrentRoot()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("scan.jpg.")) << "left behind: " << entry.path();
}

class HttpsFailureTest : public FailureTest {};

TEST_F(HttpsFailureTest, CertificateChecksRefuseASelfSignedDeviceUnlessTurnedOff) {
  Api().HttpXmlNetSetSecure(connection_.get(), 1);
  EXPECT_EQ(Post(HttpsPort()), std::make_pair(0, 12045));
  EXPECT_TRUE(Log().Entries().empty() || Log().Entries()[0].scheme != "https");

  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Pellan\\tavxwire", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const DWORD on = 1;
  ASSERT_EQ(RegSetValueExA(key, "IgnoreCertificateErrors", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on),
            ERROR_SUCCESS);
  RegCloseKey(key);

  EXPECT_EQ(Post(HttpsPort()), std::make_pair(1, 0));
  ASSERT_FALSE(Log().Entries().empty());
  EXPECT_EQ(Log().Entries().back().scheme, "https");
  EXPECT_EQ(Log().Entries().back().Header("Cache-Control"), "") << "HTTPS requests go without the reload flag";
}

}  // namespace
