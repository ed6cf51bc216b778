/*
 * Sets faults on paths of a running simulator and checks what a real HTTP client sees of them.
 * Call builds the request, Send returns the curl code together with the status, headers and body,
 * and a fault stays on its path until it is replaced or cleared. Tests that must act on requests
 * still in flight run Send on other threads and use AwaitRequests, which polls the request log,
 * before they go on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "devicesim/state_file.h"
#include "devicesim/xml_reader.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using namespace std::chrono_literals;
using testing::HttpCall;
using testing::HttpReply;
using testing::Send;

const std::string kPath = "/cgi-bin/GetMachineSettings.cgi";

class DevicesimFaultTest : public testing::SimulatorFixture {
 protected:
  HttpCall Call(bool secure = false, long timeoutMs = 30000) {
    HttpCall call;
    call.url = secure ? HttpsUrl(kPath) : HttpUrl(kPath);
    call.caFile = secure ? CertificateFile().string() : "";
    call.body = "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>";
    call.timeoutMs = timeoutMs;
    return call;
  }

  // Waits (bounded) until the simulator has received `count` requests.
  void AwaitRequests(std::size_t count) {
    // At most 1000 waits of 10 ms, so about 10 seconds. The assertion below ends only this helper
    // on failure; the calling test runs on.
    for (int i = 0; i < 1000 && Log().Size() < count; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(Log().Size(), count);
  }
};

TEST_F(DevicesimFaultTest, EachActionReachesTheClientOverHttpAndHttps) {
  const struct {
    const char* name;
    Fault fault;
    // The curl code and the status are separate results: a connection closed after the head gives
    // status 200 with CURLE_PARTIAL_FILE, because announced bytes are missing, while an answer
    // that never starts leaves status 0.
    CURLcode code;
    long status;
    std::string body;
  } cases[] = {
      {"no answer", Fault::Do(FaultAction::NoAnswer), CURLE_OPERATION_TIMEDOUT, 0, ""},
      {"close without a body", Fault::Do(FaultAction::Close), CURLE_PARTIAL_FILE, 200, ""},
      {"status", Fault::WithStatus(503), CURLE_OK, 503, ""},
      {"malformed body", Fault::Do(FaultAction::MalformedBody), CURLE_OK, 200, std::string(kMalformedAnswerBody)},
      {"empty 200", Fault::Do(FaultAction::Empty), CURLE_OK, 200, ""},
  };
  for (const bool secure : {false, true}) {
    for (const auto& c : cases) {
      Faults().Set(kPath, c.fault);
      // Only the held answer needs the client to give up soon.
      const HttpReply reply = Send(Call(secure, c.fault.action == FaultAction::NoAnswer ? 500 : 30000));
      const std::string label = std::string(c.name) + (secure ? " (https)" : " (http)");
      EXPECT_EQ(reply.code, c.code) << label;
      EXPECT_EQ(reply.status, c.status) << label;
      EXPECT_EQ(reply.body, c.body) << label;
    }
  }
  std::string error;
  EXPECT_FALSE(ParseXml(kMalformedAnswerBody, error)) << "the malformed body must not parse";

  Faults().Clear(kPath);
  const HttpReply normal = Send(Call());
  EXPECT_EQ(normal.status, 200);
  EXPECT_NE(normal.body.find("<RESULT>SUCCESS</RESULT>"), std::string::npos);
}

TEST_F(DevicesimFaultTest, EmptyAnswerAnnouncesNoBody) {
  Faults().Set(kPath, Fault::Do(FaultAction::Empty));
  const HttpReply reply = Send(Call());
  // An explicit length of 0 tells the client that the answer is complete; without it the client
  // would have to wait for the connection to close.
  EXPECT_EQ(reply.Header("Content-Length"), "0");
  EXPECT_EQ(reply.Header("Content-Type"), "text/xml");
}

TEST_F(DevicesimFaultTest, DelayHoldsTheAnswerBack) {
  Faults().Set(kPath, Fault::Delay(400ms));
  // The client gives up after 100 ms, well before the 400 ms are over; the next call allows 30
  // seconds and so receives the delayed but otherwise normal answer.
  EXPECT_EQ(Send(Call(false, 100)).code, CURLE_OPERATION_TIMEDOUT);
  const HttpReply late = Send(Call());
  EXPECT_EQ(late.code, CURLE_OK);
  EXPECT_EQ(late.status, 200);
  EXPECT_NE(late.body.find("<RESULT>SUCCESS</RESULT>"), std::string::npos);
}

TEST_F(DevicesimFaultTest, StoppingEndsHeldAndDelayedAnswers) {
  Faults().Set(kPath, Fault::Do(FaultAction::NoAnswer));
  Faults().Set("/slow.cgi", Fault::Delay(10min));
  auto held = std::async(std::launch::async, [this] { return Send(Call(false, 60000)); });
  HttpCall slowCall = Call(true, 60000);
  slowCall.url = HttpsUrl("/slow.cgi");
  auto delayed = std::async(std::launch::async, [slowCall] { return Send(slowCall); });
  // Both requests must have reached the simulator before it stops, otherwise a client might merely
  // fail to connect and the test would say nothing about held answers.
  AwaitRequests(2);

  Sim().Stop();
  EXPECT_NE(held.get().code, CURLE_OK);
  const HttpReply slow = delayed.get();
  EXPECT_NE(slow.code, CURLE_OK);
  EXPECT_EQ(slow.status, 0) << "a stopped delay sends nothing";
}

TEST_F(DevicesimFaultTest, HeldRequestIsLoggedAndLetGoWhenTheClientLeaves) {
  Faults().Set(kPath, Fault::Do(FaultAction::NoAnswer));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Send(Call(false, 100)).code, CURLE_OPERATION_TIMEDOUT);
  // A client can time out before its request is logged, so the exact count below is taken only
  // after all 20 have arrived.
  AwaitRequests(20);
  EXPECT_EQ(Log().ForPath(kPath).size(), 20u);
  // More requests than worker threads were held; had they stayed held, nothing would answer now.
  Faults().Clear(kPath);
  EXPECT_EQ(Send(Call()).status, 200);
}

TEST_F(DevicesimFaultTest, StateFileSetsFaults) {
  // The section name carries the path, so the fault applies to the same path that Call requests.
  Sim().Apply(ParseStateFile("[fault " + kPath + "]\nstatus = 507\n"));
  EXPECT_EQ(Send(Call()).status, 507);
}

TEST_F(DevicesimFaultTest, RefusesAStatusOutside200To599) {
  // The two values lie on either side of the range: 700 is above 599, and 101 is below 200.
  EXPECT_THROW(Faults().Set(kPath, Fault::WithStatus(700)), std::invalid_argument);
  EXPECT_THROW(Faults().Set(kPath, Fault::WithStatus(101)), std::invalid_argument);
}

}  // namespace
}  // namespace devicesim
