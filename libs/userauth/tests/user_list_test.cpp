// The device's user list: read from the simulator, and replies that must be refused.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/error.h"
#include "ugate_testing/ugate_testing.h"

using namespace ugate_testing;

namespace {

// Checks how user lists come back from a device through the wide and ANSI call tables that the
// fixture's ugate_ gives. UserListTest uses the simulator's own users, while BadReplyTest answers
// the list request with the text in reply_, which a test must set before it asks. A list that is
// returned belongs to the caller and goes back through ReleaseUserInfoList of the table that made
// it. The count is an output that is filled only on success, so several tests preset it to an odd
// number to see whether a failure touched it.
class UserListTest : public UgateFixture {};

TEST_F(UserListTest, ListsTheDeviceUsersInOrderAndKeepsThePort) {
  AddSimulatorQueue();
  DWORD count = 0;
  AuthenticationUserInfoW* list = ugate_->W().GetUserInfoListFromPrinterName(kQueue, HttpPort(), 0, &count);
  ASSERT_NE(list, nullptr) << std::hex << GetLastError();
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::u16string(list[0].UserName), u"alice");
  EXPECT_EQ(std::u16string(list[0].DisplayName), u"Alice Archer");
  EXPECT_EQ(std::u16string(list[1].DisplayName), u"");
  EXPECT_EQ(std::u16string(list[2].UserGroup), u"Sales");
  ugate_->W().ReleaseUserInfoList(list);
  // The port sits in the upper 16 bits and the SSL flag in the lower ones, so port 8080 over plain
  // HTTP would be stored as 0x1F900000.
  EXPECT_EQ(DwordValue(u"Recent Transfer"), DWORD{HttpPort()} << 16);

  // The ANSI list: 176-byte entries, by address, over HTTPS.
  AuthenticationUserInfoA* ansi = ugate_->A().GetUserInfoListFromIPAddress("127.0.0.1", HttpsPort(), 1, &count);
  ASSERT_NE(ansi, nullptr) << std::hex << GetLastError();
  ASSERT_EQ(count, 3u);
  const char* bytes = reinterpret_cast<const char*>(ansi);
  // Raw offsets pin the binary layout that callers depend on, which field names would hide. The
  // third entry starts at 352, so its name is read at byte 424 and its group at 496.
  EXPECT_STREQ(bytes + 176 * 2 + 72, "carol");
  EXPECT_STREQ(bytes + 176 * 2 + 144, "Sales");
  ugate_->A().ReleaseUserInfoList(ansi);
}

TEST_F(UserListTest, NetworkModeAndSilentDevicesGiveNoList) {
  AddSimulatorQueue();
  SetSetting("networkmode", "1");
  // A marker value: it must still be 77 after the three failed calls below.
  DWORD count = 77;
  EXPECT_EQ(ugate_->W().GetUserInfoListFromPrinterName(kQueue, HttpPort(), 0, &count), nullptr);
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
  EXPECT_EQ(ugate_->W().GetUserInfoListFromIPAddress(u"127.0.0.1", HttpPort(), 0, &count), nullptr);
  // By address, network mode gives no list and no error either, unlike the call by queue name. A
  // null list with error 0 is therefore a valid outcome.
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(ugate_->W().GetUserInfoListFromIPAddress(u"127.0.0.1", DeadPort(), 0, &count), nullptr);
  EXPECT_EQ(GetLastError(), AUTHERR_COMMUNICATION);
}

// A device whose user list reply is whatever the test says.
class BadReplyTest : public UgateFixture {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    UgateFixture::Configure(simulator);
    devicesim::Route route;
    route.path = "/cgi-bin/GetUserList.cgi";
    route.body = devicesim::RouteBody::Raw;
    // The handler holds this fixture and reads reply_ at each request, so a test can change the
    // reply between calls without adding the route again.
    route.handler = [this](const devicesim::Request&, devicesim::Device&) {
      devicesim::Answer answer;
      answer.headers = {{"Content-Type", "text/xml"}};
      // The closing tag is added whatever reply_ holds, so an element left open in reply_ makes
      // the whole document malformed.
      answer.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RESPONSE>" + reply_ + "</RESPONSE>";
      return answer;
    };
    simulator.Routes().Add(route);
  }
  AuthenticationUserInfoW* List(DWORD& count) {
    return ugate_->W().GetUserInfoListFromIPAddress(u"127.0.0.1", HttpPort(), 0, &count);
  }
  static std::string Users(int n) {
    std::string users;
    for (int i = 0; i < n; ++i) users += "<USER><USERNAME>u" + std::to_string(i) + "</USERNAME></USER>";
    return users;
  }
  std::string reply_;
};

TEST_F(BadReplyTest, RepliesThatDisagreeOrLackElementsAreRefused) {
  const std::string ok = "<RESULT>SUCCESS</RESULT>";
  // Each row spoils one thing in an otherwise good reply. Users(4) under a COUNT of 3 must fail
  // just as Users(2) does, so the list is neither shortened nor padded to fit.
  const struct {
    const char* what;
    std::string reply;
  } cases[] = {
      {"fewer users than COUNT", ok + "<COUNT>3</COUNT>" + Users(2)},
      {"more users than COUNT", ok + "<COUNT>3</COUNT>" + Users(4)},
      {"no COUNT", ok + Users(2)},
      {"COUNT not a number", ok + "<COUNT>three</COUNT>" + Users(3)},
      {"negative COUNT", ok + "<COUNT>-1</COUNT>"},
      {"huge COUNT", ok + "<COUNT>2000000000</COUNT>" + Users(3)},
      {"success in lower case", "<RESULT>success</RESULT><COUNT>3</COUNT>" + Users(3)},
      {"no RESULT", "<COUNT>3</COUNT>" + Users(3)},
      {"cut off document", ok + "<COUNT>3</COUNT><USER><USERNAME>u0"},
  };
  for (const auto& c : cases) {
    reply_ = c.reply;
    DWORD count = 12345;
    AuthenticationUserInfoW* list = List(count);
    EXPECT_EQ(list, nullptr) << c.what;
    EXPECT_EQ(count, 12345u) << c.what;
    // EXPECT lets the loop go on after a failure, so a list returned by mistake is still released.
    // In the expected case this passes null.
    ugate_->W().ReleaseUserInfoList(list);
  }
}

TEST_F(BadReplyTest, NamesLongerThanTheirFieldsAreCutInsideThem) {
  // The name has exactly 67 characters and must survive whole, while the display name is cut from
  // 300 to 67 and the group from 200 to 31.
  const std::string name(67, 'n'), longName(300, 'd'), group(200, 'g');
  reply_ = "<RESULT>SUCCESS</RESULT><COUNT>2</COUNT><USER><USERNAME>" + name + "</USERNAME><DISPLAYNAME>" + longName +
           "</DISPLAYNAME><USERGROUP>" + group + "</USERGROUP><OTHER>x</OTHER></USER>" +
           "<USER><USERNAME>first</USERNAME><USERNAME>second</USERNAME></USER>";
  DWORD count = 0;
  AuthenticationUserInfoW* list = List(count);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(count, 2u);
  // Building the string stops at the first NUL, so equality also shows that the text ends inside
  // its field instead of running into the next one.
  EXPECT_EQ(std::u16string(list[0].UserName), std::u16string(67, u'n'));
  EXPECT_EQ(std::u16string(list[0].DisplayName), std::u16string(67, u'd'));
  EXPECT_EQ(std::u16string(list[0].UserGroup), std::u16string(31, u'g'));
  // When an element is repeated within one user, the last one wins.
  EXPECT_EQ(std::u16string(list[1].UserName), u"second");
  ugate_->W().ReleaseUserInfoList(list);

  AuthenticationUserInfoA* ansi = ugate_->A().GetUserInfoListFromIPAddress("127.0.0.1", HttpPort(), 0, &count);
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(std::string(ansi[0].DisplayName), std::string(67, 'd'));
  EXPECT_EQ(std::string(ansi[0].UserGroup), std::string(31, 'g'));
  ugate_->A().ReleaseUserInfoList(ansi);
}

}  // namespace
