// The information server's commands against the simulated device: the documents on the wire,
// the replies read, and every failure word and status mapped to its class.
#include <gtest/gtest.h>

#include <boost/exception/get_error_info.hpp>

#include "DeviceFixture.h"
#include "devicesim/command_answers.h"
#include "platform/text.h"
#include "devicesim/information_server.h"
#include "platform/registry_key.h"

namespace Watchpost::IS::testing {
namespace {

const std::string kSettingsPath = "/cgi-bin/GetMachineSettings.cgi";

// A request document as the library writes it.
std::string Document(const std::string& tree) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + tree + "\r\n";
}

class InformationServerTest : public DeviceFixture {};

TEST_F(InformationServerTest, CommandsSendTheirDocumentsAndReadTheReplies) {
  InformationServer client = Client();
  const auto settings = client.GetMachineSettings(kTimeout);
  EXPECT_EQ(settings->MachineName, "Simulated MFP");
  EXPECT_EQ(settings->SecurityPolicy, 0);
  EXPECT_FALSE(settings->GuestLogin);
  EXPECT_EQ(client.GetUserInfo(EntryUser(), kTimeout)->DisplayName, "Alice Able");
  const auto users = client.GetUserList(kTimeout);
  ASSERT_EQ(users->size(), 1u);
  EXPECT_EQ((*users)[0].Index, 1u);
  EXPECT_EQ((*users)[0].UserName, "alice");
  EXPECT_EQ((*users)[0].DisplayName, "Alice Able");
  EXPECT_EQ(client.SubscribeToRSSFeed(61000, EntryUser(), kTimeout), platform::Utf8ToWide(devicesim::FeedPath(kUser)));
  client.UnsubscribeToRSSFeed(EntryUser(), kTimeout);

  const struct {
    const char* path;
    std::string tree;
  } expected[] = {
      {"/cgi-bin/GetMachineSettings.cgi", "<REQUEST><COMMAND>GETMACHINESETTINGS</COMMAND></REQUEST>"},
      {"/cgi-bin/GetUserInfo.cgi",
       "<REQUEST><COMMAND>GETUSERINFO</COMMAND><PARAM><USERNAME>alice</USERNAME></PARAM></REQUEST>"},
      {"/cgi-bin/GetUserList.cgi", "<REQUEST><COMMAND>GETUSERLIST</COMMAND></REQUEST>"},
      {"/cgi-bin/UnSubscribeToFeed.cgi",
       "<REQUEST><COMMAND>UNSUBSCRIBETOFEED</COMMAND><PARAM><USERNAME>alice</USERNAME></PARAM></REQUEST>"},
  };
  for (const auto& c : expected) {
    const auto logged = Requests(c.path, 1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].requestLine, std::string("POST ") + c.path + " HTTP/1.0");
    EXPECT_EQ(logged[0].body, Document(c.tree));
    EXPECT_EQ(logged[0].Header("Authorization"), "") << c.path;
  }

  const auto subscribe = Requests("/cgi-bin/SubscribeToFeed.cgi", 1);
  ASSERT_EQ(subscribe.size(), 1u);
  const std::string& tree = subscribe[0].body;
  const std::string head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") +
                           "<REQUEST><COMMAND>SUBSCRIBETOFEED</COMMAND><PARAM><USERNAME>alice</USERNAME><PASSWORD>";
  const std::string tail = "</PASSWORD><LISTENPORT>61000</LISTENPORT></PARAM></REQUEST>\r\n";
  ASSERT_EQ(tree.size(), head.size() + 64 + tail.size()) << tree;
  EXPECT_EQ(tree.substr(0, head.size()), head);
  EXPECT_EQ(tree.substr(head.size() + 64), tail);
  EXPECT_EQ(tree.substr(head.size(), 64).find_first_not_of("0123456789ABCDEF"), std::string::npos) << tree;
  EXPECT_EQ(subscribe[0].Header("Authorization"), "");
}

TEST_F(InformationServerTest, SubscriptionsAreKeptPerUserAndAddress) {
  InformationServer client = Client();
  client.SubscribeToRSSFeed(61000, EntryUser(), kTimeout);
  client.SubscribeToRSSFeed(61001, EntryUser(), kTimeout);
  auto subscriptions = GetDevice().Read([](const auto& s) { return s.informationServer.subscriptions; });
  ASSERT_EQ(subscriptions.size(), 1u) << "a second subscription from the same address replaces the first";
  EXPECT_EQ(subscriptions[0].user, kUser);
  EXPECT_EQ(subscriptions[0].peer, "127.0.0.1");
  EXPECT_EQ(subscriptions[0].listenPort, 61001);

  client.UnsubscribeToRSSFeed(EntryUser(), kTimeout);
  EXPECT_TRUE(GetDevice().Read([](const auto& s) { return s.informationServer.subscriptions.empty(); }));
  EXPECT_EQ(ThrownClass([&] { client.UnsubscribeToRSSFeed(EntryUser(), kTimeout); }), "MissingRSSFeed");
}

TEST_F(InformationServerTest, TheDeviceRefusesWithTheWordsOfTheTable) {
  InformationServer client = Client();
  const MonitoredEntry::User stranger(u"Bob", u"bob", MonitoredEntry::Password(u"pw"));
  EXPECT_EQ(ThrownClass([&] { client.SubscribeToRSSFeed(61000, EntryUser(u"wrong"), kTimeout); }),
            "AuthenticateFailure");
  EXPECT_EQ(ThrownClass([&] { client.SubscribeToRSSFeed(61000, stranger, kTimeout); }), "MissingUser");
  EXPECT_EQ(ThrownClass([&] { client.SubscribeToRSSFeed(0, EntryUser(), kTimeout); }), "ListenPortUnreachable");
  EXPECT_EQ(ThrownClass([&] { client.SubscribeToRSSFeed(65536, EntryUser(), kTimeout); }), "ListenPortUnreachable");
  EXPECT_EQ(ThrownClass([&] { client.GetUserInfo(stranger, kTimeout); }), "MissingUser");
  EXPECT_EQ(ThrownClass([&] { client.UnsubscribeToRSSFeed(stranger, kTimeout); }), "MissingUser");
  EXPECT_TRUE(GetDevice().Read([](const auto& s) { return s.informationServer.subscriptions.empty(); }));
}

TEST_F(InformationServerTest, EveryResultWordMapsToItsClass) {
  const struct {
    const char* word;
    const char* expected;
  } cases[] = {
      {"FAIL_MACHINE_BUSY", "MachineBusy"},
      {"FAIL_IS_NETWORK_MODE", "InvalidMode"},
      {"FAIL_AUTHENTICATE", "AuthenticateFailure"},
      {"FAIL_NO_FEED_REGISTERED", "MissingRSSFeed"},
      {"FAIL_LISTENPORT_UNREACHABLE", "ListenPortUnreachable"},
      {"FAIL_NO_SUCH_ENTRY", "MissingEntry"},
      {"FAIL_NO_SUCH_USER", "MissingUser"},
      {"fail_authenticate", "IS::InvalidResponse"},
      {"FAIL_SOMETHING_ELSE", "IS::InvalidResponse"},
      {"", "IS::InvalidResponse"},
  };
  InformationServer client = Client();
  for (const auto& c : cases) {
    Faults().Set(kSettingsPath, devicesim::Fault::Result(c.word));
    EXPECT_EQ(ThrownClass([&] { client.GetMachineSettings(kTimeout); }), c.expected) << c.word;
  }
  Faults().Set(kSettingsPath, devicesim::Fault::Result("FAIL_AUTHENTICATE"));
  try {
    client.GetMachineSettings(kTimeout);
    FAIL();
  } catch (const ErrorResult& failure) {
    EXPECT_EQ(*boost::get_error_info<boost::throw_file>(failure), std::string("src/IS/InformationServer"));
    EXPECT_STREQ(*boost::get_error_info<boost::throw_function>(failure), "GetMachineSettings");
  }
}

TEST_F(InformationServerTest, StatusesAndContentTypesOfTheReply) {
  const struct {
    devicesim::Fault fault;
    const char* expected;
  } cases[] = {
      {devicesim::Fault::WithStatus(403), "NoAuthority"},
      {devicesim::Fault::WithStatus(401), "ServerError"},
      {devicesim::Fault::WithStatus(404), "ServerError"},
      {devicesim::Fault::WithStatus(500), "ServerError"},
      {devicesim::Fault::Do(devicesim::FaultAction::WrongType), "HTTP::InvalidResponse"},
      {devicesim::Fault::Do(devicesim::FaultAction::MalformedBody), "HTTP::Error"},
  };
  InformationServer client = Client();
  for (const auto& c : cases) {
    Faults().Set(kSettingsPath, c.fault);
    EXPECT_EQ(ThrownClass([&] { client.GetMachineSettings(kTimeout); }), c.expected) << c.expected;
  }
}

TEST_F(InformationServerTest, MachineSettingsOutsideTheirSetsAreRefused) {
  const struct {
    const char* policy;
    const char* guest;
    const char* expected;
  } cases[] = {
      {"0", "0", "IS::InvalidResponse"},
      {"3", "0", "IS::InvalidResponse"},
      {"1", "2", "IS::InvalidResponse"},
      {"x", "0", "InvalidContentType"},
      {"2", "1", "none"},
  };
  InformationServer client = Client();
  for (const auto& c : cases) {
    GetDevice().Update([&](devicesim::DeviceState& state) {
      state.settings[std::string(devicesim::kSecurityPolicy)] = c.policy;
      state.settings[std::string(devicesim::kGuestLogin)] = c.guest;
      state.identity.name = "";
    });
    EXPECT_EQ(ThrownClass([&] { client.GetMachineSettings(kTimeout); }), c.expected) << c.policy << c.guest;
  }
  const auto settings = client.GetMachineSettings(kTimeout);
  EXPECT_EQ(settings->SecurityPolicy, 1);
  EXPECT_TRUE(settings->GuestLogin);
  EXPECT_EQ(settings->MachineName, "") << "an empty name is no name";
}

// A device whose user list says fewer users than it lists.
class MiscountedUserListTest : public DeviceFixture {
 protected:
  void Configure(devicesim::Simulator& sim) override {
    sim.Routes().Add({.method = "POST",
                      .path = "/cgi-bin/GetUserList.cgi",
                      .handler = [](const devicesim::Request&, devicesim::Device& device) {
                        devicesim::Element response = devicesim::ResultResponse(devicesim::kResultSuccess);
                        const int listed =
                            device.Read([](const auto& state) { return state.settings.count("listed"); }) ? 0 : 3;
                        response.Add("COUNT", listed ? "2" : "1");
                        for (int i = 1; i <= listed; ++i) {
                          auto& user = response.Add("USER");
                          user.Add("USERNAME", "u" + std::to_string(i));
                          user.Add("DISPLAYNAME", "User " + std::to_string(i));
                        }
                        return devicesim::XmlAnswer(response);
                      }});
  }
};

TEST_F(MiscountedUserListTest, EveryListedUserIsTakenWhateverTheCount) {
  InformationServer client = Client();
  const auto users = client.GetUserList(kTimeout);
  ASSERT_EQ(users->size(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_EQ((*users)[i].Index, i + 1);
    EXPECT_EQ((*users)[i].UserName, "u" + std::to_string(i + 1));
  }
  GetDevice().Update([](devicesim::DeviceState& state) { state.settings["listed"] = "0"; });
  EXPECT_EQ(ThrownClass([&] { client.GetUserList(kTimeout); }), "IS::InvalidResponse") << "COUNT 1 without USER";
}

TEST_F(InformationServerTest, SslGoesToTheHttpsPort) {
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\tavxwire"), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteDword(u"IgnoreCertificateErrors", 1), ERROR_SUCCESS);
  InformationServer client = Client(true);
  EXPECT_EQ(client.GetMachineSettings(kTimeout)->MachineName, "Simulated MFP");
  const auto logged = Requests(kSettingsPath, 1);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].scheme, "https");
}

TEST_F(InformationServerTest, TheCurrentConfigurationGivesTheShortcutsTheirRecords) {
  Config config;
  EXPECT_EQ(config[Config::DELETE], Watchpost::HTTP::Timeout{});
  for (std::size_t record = 0; record < Config::kRecordCount; ++record)
    config[static_cast<Config::Record>(record)] = {5000, 0, 5000, static_cast<std::uint32_t>(5000 + record)};
  SetConfig(config);
  config[Config::GET_MACHINE_SETTINGS].connect = 1;
  EXPECT_EQ(GetConfig()[Config::GET_MACHINE_SETTINGS].connect, 5000u) << "the installed one is a copy";
  EXPECT_EQ(GetConfig()[Config::DELETE].receive, 5010u);
  InformationServer client = Client();
  EXPECT_EQ(GetMachineSettings(client)->MachineName, "Simulated MFP");
  EXPECT_EQ(GetUserInfo(client, EntryUser())->DisplayName, "Alice Able");
  EXPECT_EQ(GetUserList(client)->size(), 1u);
  EXPECT_FALSE(SubscribeToRSSFeed(client, EntryUser()).empty());
  const auto subscriptions = GetDevice().Read([](const auto& s) { return s.informationServer.subscriptions; });
  ASSERT_EQ(subscriptions.size(), 1u);
  EXPECT_EQ(subscriptions[0].listenPort, 61000) << "the settings' listen port";
}

}  // namespace
}  // namespace Watchpost::IS::testing
