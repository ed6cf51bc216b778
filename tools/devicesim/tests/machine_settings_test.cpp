/*
 * Posts the settings request to the simulator and compares the XML answer byte for byte, first
 * with default settings, then with changed device state, then with the request wrapped in a
 * multipart form. Post sends whatever body and content type a test gives it, so the same URL
 * serves the bare and the wrapped request.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

using testing::FormField;
using testing::HttpCall;
using testing::MultipartBody;
using testing::MultipartContentType;
using testing::Send;

// The request document as the suite's command library writes it.
const std::string kRequest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>\r\n";

class DevicesimMachineSettingsTest : public testing::SimulatorFixture {
 protected:
  testing::HttpReply Post(std::string body, std::string contentType) {
    HttpCall call;
    call.url = HttpUrl("/cgi-bin/GetMachineSettings.cgi");
    call.body = std::move(body);
    call.contentType = std::move(contentType);
    return Send(call);
  }
};

TEST_F(DevicesimMachineSettingsTest, AnswersWithTheDefaultSettings) {
  const auto reply = Post(kRequest, "application/xml");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.Header("Content-Type"), "text/xml");
  // The whole body is compared, so element order and the closing CR LF are part of what clients
  // can rely on.
  EXPECT_EQ(reply.body,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<RESPONSE><RESULT>SUCCESS</RESULT><SECURITYPOLICY>1</SECURITYPOLICY><GUESTLOGIN>0</GUESTLOGIN>"
            "<MACHINENAME>Simulated MFP</MACHINENAME></RESPONSE>\r\n");
}

TEST_F(DevicesimMachineSettingsTest, AnswersFromTheDeviceState) {
  // The state changes while the simulator is running, so the answer has to be built from the
  // current state at each request. The name holds <, > and & to show that text is escaped on its
  // way into the XML.
  GetDevice().Update([](DeviceState& state) {
    state.settings[std::string(kSecurityPolicy)] = "2";
    state.settings[std::string(kGuestLogin)] = "1";
    state.identity.name = "Floor 3 <East> & Co";
  });
  EXPECT_EQ(Post(kRequest, "text/xml").body,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<RESPONSE><RESULT>SUCCESS</RESULT><SECURITYPOLICY>2</SECURITYPOLICY><GUESTLOGIN>1</GUESTLOGIN>"
            "<MACHINENAME>Floor 3 &lt;East&gt; &amp; Co</MACHINENAME></RESPONSE>\r\n");
}

TEST_F(DevicesimMachineSettingsTest, TakesTheRequestInAFormToo) {
  // The bare request's answer is the yardstick: wrapping the same document in a form must not
  // change a byte of it.
  const std::string expected = Post(kRequest, "application/xml").body;
  const std::string form = MultipartBody({{"version", "1", ""}, {"datafile", kRequest, "application/xml"}});
  const auto reply = Post(form, MultipartContentType());
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, expected);
  // The bare request was logged first, so the form is the last entry.
  const auto logged = Log().Entries().back();
  EXPECT_EQ(logged.body, form) << "the log keeps the raw form";
  EXPECT_EQ(logged.Header("Content-Type"), MultipartContentType());
}

}  // namespace
}  // namespace devicesim
