// The scan-to-folder list, read and written as a plain HTTP client would.
#include <gtest/gtest.h>

#include <fstream>

#include "devicesim/agent_list.h"
#include "devicesim_testing/http_client.h"
#include "devicesim_testing/simulator_fixture.h"
#include "platform_testing/fresh_root.h"

namespace devicesim {
namespace {

using testing::HttpCall;
using testing::Send;

// Starts with one filled place and version 7, so a test can send both a current and a stale
// version. Places are indexed from 0 but numbered from 1 on the wire: places[2] appears as ip3,
// name3 and so on.
class AgentListTest : public testing::SimulatorFixture {
 protected:
  void Configure(Simulator& sim) override {
    sim.GetDevice().Update([](DeviceState& state) {
      // These values hold characters that form encoding has to change: "&" becomes %26, a
      // backslash %5C and "+" %2B.
      state.agentList.places[2] = {1, "10.1.2.3", "Sales & Co", "bob", "\\\\PC1\\scans", "x+y"};
      state.agentList.version = 7;
    });
  }
  HttpCall Post(const std::string& form, bool https = false) {
    HttpCall call;
    call.url = https ? HttpsUrl(kAgentFormPath) : HttpUrl(kAgentFormPath);
    call.body = form;
    call.contentType = "application/x-www-form-urlencoded";
    call.caFile = https ? CertificateFile().string() : "";
    return call;
  }
  // Builds a form with place 1 filled and the others empty. The values are already encoded, so
  // "S%2BC" stands for "S+C" and "In+tray" for "In tray".
  static std::string Form(const std::string& version) {
    std::string form;
    for (int i = 1; i <= kAgentPlaces; ++i) {
      const std::string n = std::to_string(i);
      form += "ip" + n + "=" + (i == 1 ? "192.168.0.9" : "") + "&path" + n + "=" + (i == 1 ? "%5C%5CPC2%5Cin" : "") +
              "&account" + n + "=" + (i == 1 ? "ann" : "") + "&password" + n + "=" + (i == 1 ? "S%2BC" : "") + "&name" +
              n + "=" + (i == 1 ? "In+tray" : "") + "&";
    }
    return form + "version=" + version;
  }
};

TEST_F(AgentListTest, ThePageListsEveryPlaceFormEncodedWithTheVersion) {
  HttpCall call;
  call.method = "GET";
  call.url = HttpUrl(kAgentPagePath);
  call.contentType = "";
  const auto reply = Send(call);
  ASSERT_EQ(reply.status, 200);
  const std::string empty = "status1=0&ip1=&name1=&account1=&path1=&password1=&";
  EXPECT_EQ(reply.body.substr(0, empty.size()), empty);
  // The text runs from the "&" before place 3 to the start of place 4, which pins the order of the
  // fields as well as their values.
  EXPECT_NE(reply.body.find("&status3=1&ip3=10.1.2.3&name3=Sales+%26+Co&account3=bob&path3=%5C%5CPC1%5Cscans&"
                            "password3=x%2By&status4=0"),
            std::string::npos)
      << reply.body;
  // "&version=7" is ten characters long, so this checks that the version closes the page.
  EXPECT_EQ(reply.body.substr(reply.body.size() - 10), "&version=7");
}

TEST_F(AgentListTest, AFormOfTheCurrentVersionReplacesTheListAndAStaleOneGets500) {
  const auto stale = Send(Post(Form("6")));
  EXPECT_EQ(stale.status, 500);
  EXPECT_EQ(GetDevice().Snapshot().agentList.version, 7);

  // The stale form went over HTTP and this one goes over HTTPS, so the form's path is tried on
  // both ports.
  const auto stored = Send(Post(Form("7"), true));
  ASSERT_EQ(stored.status, 200) << stored.body;
  const AgentListState list = GetDevice().Snapshot().agentList;
  EXPECT_EQ(list.version, 8);
  ASSERT_EQ(list.forms.size(), 1u);
  // The form is also kept as it was received, still encoded.
  EXPECT_EQ(list.forms[0], Form("7"));
  const AgentPlace& first = list.places[0];
  // The form carries no status field: the simulator sets 1 for the filled place and 0 for the
  // emptied one below.
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.ip, "192.168.0.9");
  EXPECT_EQ(first.path, "\\\\PC2\\in");
  EXPECT_EQ(first.account, "ann");
  EXPECT_EQ(first.password, "S+C");
  EXPECT_EQ(first.name, "In tray");
  EXPECT_EQ(list.places[2].status, 0);  // the whole list is replaced
  EXPECT_EQ(list.places[2].ip, "");
  EXPECT_EQ(Send(Post(Form("7"))).status, 500);  // the version moved on
}

TEST_F(AgentListTest, ADeliveryIsWrittenInPiecesWhileHeldOpen) {
  const std::string bytes = ScanJpeg(64, 48, 200);
  ASSERT_GT(bytes.size(), 18u);
  // In a JFIF header, bytes 14 and 15 hold the horizontal density, high byte first: 0x00 and 0xC8
  // give 200.
  EXPECT_EQ(static_cast<unsigned char>(bytes[14]) << 8 | static_cast<unsigned char>(bytes[15]), 200);
  const auto folder = platform_testing::CurrentRoot();
  ScanDelivery delivery(folder, "scan-1-1-A4-5.jpg", bytes);
  // The file exists, empty, as soon as the delivery is constructed.
  EXPECT_EQ(std::filesystem::file_size(folder / "scan-1-1-A4-5.jpg"), 0u);
  EXPECT_TRUE(delivery.WriteNext(10));
  EXPECT_EQ(std::filesystem::file_size(folder / "scan-1-1-A4-5.jpg"), 10u);
  delivery.Finish();
  // Finish has written the rest, so there is nothing left for another piece.
  EXPECT_FALSE(delivery.WriteNext(10));
  std::ifstream in(folder / "scan-1-1-A4-5.jpg", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

}  // namespace
}  // namespace devicesim
