/*
 * Checks that a route registered as needing credentials refuses requests that do not carry a known
 * user's Basic credentials. Configure gives the simulator such a route and two users; the route's
 * handler sends back the user name it was handed. The tests start from the request Call builds,
 * add a user and password or a raw header line, and judge the reply from Send.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim/command_answers.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using testing::HttpCall;
using testing::Send;

class DevicesimCredentialsTest : public testing::SimulatorFixture {
 protected:
  void Configure(Simulator& simulator) override {
    simulator.Routes().AddCommand(
        "/secure.cgi", "WHOAMI",
        [](const Request& request, const CommandDocument&, Device&) {
          Element response = ResultResponse(kResultSuccess);
          // Sending back request.user lets a test see which user was recognised, which the status
          // alone would not show.
          response.Add("USERNAME", request.user);
          return XmlAnswer(response);
        },
        /*needsCredentials=*/true);
    simulator.GetDevice().Update([](DeviceState& state) {
      state.users.push_back({"ann", "s3cret:x", "Ann", "Sales"});
      state.users.push_back({"bob", "", "Bob", ""});
    });
  }

  HttpCall Call() const {
    HttpCall call;
    call.url = HttpUrl("/secure.cgi");
    call.body = "<REQUEST><COMMAND>WHOAMI</COMMAND></REQUEST>";
    return call;
  }
};

TEST_F(DevicesimCredentialsTest, AcceptsAUserWithItsPassword) {
  // The first password holds a colon itself, so ann:s3cret:x must be split at its first colon; a
  // split at the last would yield the user ann:s3cret.
  for (const auto& [user, password] : {std::pair{"ann", "s3cret:x"}, std::pair{"bob", ""}}) {
    HttpCall call = Call();
    call.user = user;
    call.password = password;
    const auto reply = Send(call);
    EXPECT_EQ(reply.status, 200) << user;
    EXPECT_NE(reply.body.find("<USERNAME>" + std::string(user) + "</USERNAME>"), std::string::npos) << reply.body;
  }
}

TEST_F(DevicesimCredentialsTest, RefusesMissingWrongAndMalformedCredentials) {
  const struct {
    const char* name;
    std::string authorization;  // the whole header line; none when empty
  } cases[] = {
      {"none", ""},
      {"wrong password", "Authorization: Basic YW5uOnMzY3JldA=="},  // ann:s3cret
      {"unknown user", "Authorization: Basic ZXZlOnMzY3JldDp4"},    // eve:s3cret:x
      {"no colon", "Authorization: Basic YW5u"},                    // ann
      {"not Base64", "Authorization: Basic !!!!"},
      {"bad padding", "Authorization: Basic ===="},
      {"other scheme", "Authorization: Bearer YW5uOnMzY3JldDp4"},
      {"no credentials", "Authorization: Basic"},
  };
  for (const auto& c : cases) {
    HttpCall call = Call();
    if (!c.authorization.empty()) call.headers.push_back(c.authorization);
    const auto reply = Send(call);
    EXPECT_EQ(reply.status, 401) << c.name;
    EXPECT_EQ(reply.Header("WWW-Authenticate"), "Basic realm=\"device\"") << c.name;
  }
  // A good header added the same raw way shows that the refusals above come from the credentials,
  // not from how the header is sent.
  HttpCall correct = Call();
  correct.headers.push_back("Authorization: basic YW5uOnMzY3JldDp4");  // ann:s3cret:x, scheme in lower case
  EXPECT_EQ(Send(correct).status, 200);
}

TEST_F(DevicesimCredentialsTest, RoutesWithoutTheRuleIgnoreCredentials) {
  HttpCall call;
  call.url = HttpUrl("/cgi-bin/GetMachineSettings.cgi");
  call.body = "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>";
  // Configure adds no user of this name, so a 200 means the credentials were not checked.
  call.user = "nobody";
  call.password = "wrong";
  EXPECT_EQ(Send(call).status, 200);
}

}  // namespace
}  // namespace devicesim
