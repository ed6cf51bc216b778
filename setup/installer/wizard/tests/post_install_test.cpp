// The post-install page against the simulated device: the login through the user authentication
// library's dialog, the other new queues given the user, the device monitor's command line and
// standard input, the actions shown or hidden, and the ways out.
#include "rollout_ui/form_network_set_after_installation.h"

#include <QTest>

#include "after_install_fixture.h"
#include "platform/registry_key.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "ugate_testing/ugate_testing.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

using ugate_testing::ModalScript;

constexpr int kPagePostInstall = 8;
const std::u16string kPort = u"IP_127.0.0.1";

// The last group of a GUID has twelve digits and eleven are fixed here, so n must be a single
// digit.
std::u16string Guid(int n) {
  return platform::Utf8ToWide("{6B29FC40-CA47-1067-B31D-00DD0106620" + std::to_string(n) + "}");
}

// Runs through the alphabet and starts again, so 28 characters end in "ab". The device's users and
// the monitor cases both call it and therefore agree on the password.
std::string Password(std::size_t length) {
  std::string password;
  for (std::size_t i = 0; i < length; ++i) password += static_cast<char>('a' + i % 26);
  return password;
}

class PostInstallTest : public ugate_testing::UgateFixture, protected rollout_ui_testing::AfterInstallMedium {
 protected:
  void Configure(devicesim::Simulator& simulator) override {
    UgateFixture::Configure(simulator);
    simulator.GetDevice().Update([](devicesim::DeviceState& state) {
      // These lengths lie on both sides of the longest password the monitor action accepts; see
      // the Password28 and Password29 cases.
      for (std::size_t length : {28, 29, 32})
        state.users.push_back({"user" + std::to_string(length), Password(length), "User", "Staff"});
      // A user with an empty password, for the case where the monitor must get an empty input.
      state.users.push_back({"nopass", "", "No Password", "Staff"});
    });
  }
  void SetUp() override {
    UgateFixture::SetUp();
    SetSetting("securitypolicy", "2");
    Begin();
    // The ids are the ones the tests pass to Installed(): 1 and 12 bring printer and fax queues,
    // 14 the monitor. The file names must match the packages written below.
    WriteMedium("1=gdi.msi,1\n12=fax.msi,1\n13=\n14=w.msi,1\n", "BackToTop=1\n");
    WritePackage("GDI", "gdi.msi", 1, "1.0", {"gdi.bin"});
    WritePackage("FAX", "fax.msi", 12, "1.0", {"fax.bin"});
    WritePackage("WATCHPOST", "w.msi", 14, "1.0", {"w.bin"});
    ugate_testing::AddTcpPort(kPort, u"127.0.0.1");
  }
  void TearDown() override {
    // The reverse of SetUp: the medium's part began after the base fixture and ends before it.
    End();
    UgateFixture::TearDown();
  }

  // A queue on the simulator whose logins go to its HTTP port.
  void AddDeviceQueue(const std::u16string& name, int number) {
    ugate_testing::AddQueue(name, kPort, Guid(number));
    platform::RegistryKey key;
    // The key is named after the same GUID as the queue, which ties the port stored here to that
    // queue.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Pellan\\Printers\\" + Guid(number)), 0);
    // The port goes into the high word: 8080 (0x1F90) would be stored as 0x1F900000. It is widened
    // to DWORD first so that the shift has 32 unsigned bits.
    ASSERT_EQ(key.WriteDword(u"Recent Transfer", DWORD{HttpPort()} << 16), 0);
  }
  // The installation as the installing page leaves it: these modules ran and are installed, and
  // these queues are new; the monitor program lies below the installation folder.
  void Installed(std::initializer_list<int> modules, const std::vector<std::u16string>& printers,
                 const std::vector<std::u16string>& faxPrinters, bool monitorProgram = true) {
    // Start() comes first because the modules, choices and libraries set below belong to the
    // document it provides.
    Start();
    ChooseNetwork({});
    CInstallerModuleManager& manager = Document().Modules();
    for (int id : modules) {
      // A module counts for the page when it was chosen, is installed and was processed in this
      // run, so all three are set.
      manager.NetworkList().SetSelected(id, 1);
      manager.SetProductState(id, 1);
      manager.MarkProcessed(id);
    }
    // This address is what the monitor later gets as --host.
    Document().Choices().deviceAddress.Parse(u"127.0.0.1");
    Document().Choices().SetNewPrinterNames(printers);
    Document().Choices().SetNewFaxPrinterNames(faxPrinters);
    ASSERT_EQ(Document().Authentication().Load(Bin("tavugate.so").c_str()), S_OK);
    ASSERT_EQ(Document().SecurityPrint().Load(Bin("Toolface.so").c_str()), S_OK);
    if (monitorProgram) {
      const fs::path folder = platform_testing::CurrentRoot() / "Programs" / "KVO";
      fs::create_directories(folder);
      // The tests replace the runner, so this program only has to exist. Should it be started
      // after all, its code 99 differs from every result the cases expect.
      std::ofstream(folder / "Watchpost") << "#!/bin/sh\nexit 99\n";
      fs::permissions(folder / "Watchpost", fs::perms::owner_all);
    }
  }
  static std::u16string Bin(const char* name) {
    return platform::Utf8ToWide((platform_testing::BinaryFolder() / name).string());
  }
  CFormNetworkSetAfterInstallation& Show() {
    // The page belongs to app_, so the returned reference is good only as long as the application
    // keeps its pages.
    app_->GoToPage(kPagePostInstall);
    return *dynamic_cast<CFormNetworkSetAfterInstallation*>(app_->Page(kPagePostInstall));
  }
  static QAbstractButton* Button(QWidget& page, int id) {
    return page.findChild<QAbstractButton*>(QString::number(id));
  }
  // Stores `user` for `queue` as a login would.
  void StoreUser(const std::u16string& queue, const std::u16string& userName, const std::u16string& displayName,
                 const std::string& password) {
    // Zeroed first, so the copied names stay terminated. Both must be shorter than their arrays,
    // as the copy checks no length.
    AuthenticationUserInfoW user{};
    std::copy(userName.begin(), userName.end(), user.UserName);
    std::copy(displayName.begin(), displayName.end(), user.DisplayName);
    ASSERT_TRUE(ugate_->W().SetAuthenticationUserInfo(queue.c_str(), HttpPort(), FALSE, &user,
                                                      platform::Utf8ToWide(password).c_str()))
        << std::hex << GetLastError();
  }
  std::u16string StoredUserName(const std::u16string& queue) {
    AuthenticationUserInfoW user{};
    // An empty result means that no user is stored for the queue.
    if (!ugate_->W().GetAuthenticationUserInfo(queue.c_str(), &user)) return {};
    return user.UserName;
  }
};

// One login at the first new printer has to serve the other new queues, the fax queue included.
// Button 5079 opens the login, 5080 is the security print test and 5081 starts the monitor; the
// last two depend on a known user.
TEST_F(PostInstallTest, LoginGivesTheOtherQueuesTheUser) {
  AddDeviceQueue(u"Office MFP", 1);
  AddDeviceQueue(u"Office MFP 2", 2);
  AddDeviceQueue(u"Office Fax", 3);
  Installed({1, 12, 14}, {u"Office MFP", u"Office MFP 2"}, {u"Office Fax"});
  auto& page = Show();
  // No stored user yet: only the login is offered.
  EXPECT_FALSE(Button(page, 5080)->isEnabled());
  EXPECT_FALSE(Button(page, 5081)->isEnabled());
  EXPECT_TRUE(Button(page, 5080)->isVisible());
  EXPECT_TRUE(Button(page, 5113)->isVisible());
  Screenshot("rollout_post_install");
  EXPECT_EQ(platform_testing::MnemonicFaults(page), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(page), std::vector<std::string>{});

  {
    // The script must exist before the click, because the click does not return until the modal
    // dialog has been answered.
    ModalScript script({ugate_testing::EditMode("alice", "secret1")});
    QTest::mouseClick(Button(page, 5079), Qt::LeftButton);
    // Three queues but a single dialog: the other two get the user without asking again.
    EXPECT_EQ(script.Seen().size(), 1u);
  }
  EXPECT_EQ(page.AuthenticatedQueue(), u"Office MFP");
  EXPECT_EQ(std::u16string(page.User().UserName), u"alice");
  // Read back through the library, not from the page, to show that the user was really stored for
  // the queue.
  EXPECT_EQ(StoredUserName(u"Office MFP 2"), u"alice");
  EXPECT_EQ(StoredUserName(u"Office Fax"), u"alice");
  EXPECT_TRUE(Button(page, 5080)->isEnabled());
  EXPECT_TRUE(Button(page, 5081)->isEnabled());

  // A second login that is cancelled leaves both actions off.
  {
    ModalScript script({ugate_testing::Cancel()});
    QTest::mouseClick(Button(page, 5079), Qt::LeftButton);
  }
  EXPECT_FALSE(Button(page, 5080)->isEnabled());
  EXPECT_FALSE(Button(page, 5081)->isEnabled());
  // Cancelling also drops the queue of the earlier login, so the page does not go on with alice.
  EXPECT_EQ(page.AuthenticatedQueue(), u"");
}

TEST_F(PostInstallTest, FaxPrintersOnly) {
  AddDeviceQueue(u"Office Fax", 3);
  Installed({12, 14}, {}, {u"Office Fax"});
  auto& page = Show();
  // Without a new printer there is no security print test.
  EXPECT_FALSE(Button(page, 5080)->isVisible());
  {
    ModalScript script({ugate_testing::EditMode("carol", "pw3")});
    QTest::mouseClick(Button(page, 5079), Qt::LeftButton);
  }
  // With no new printer the login falls to the first new fax queue, and that is enough for the
  // monitor action.
  EXPECT_EQ(page.AuthenticatedQueue(), u"Office Fax");
  EXPECT_FALSE(Button(page, 5080)->isEnabled());
  EXPECT_TRUE(Button(page, 5081)->isEnabled());
}

struct MonitorCase {
  const char* name;
  const char16_t* userName;
  const char16_t* displayName;
  std::string password;
  int exitCode;         // the monitor's answer
  bool started;         // whether the monitor was started
  const char* message;  // the box shown afterwards
};

// Makes a failing case appear by its name instead of as the raw bytes of the struct.
void PrintTo(const MonitorCase& c, std::ostream* os) { *os << c.name; }

class MonitorLaunchTest : public PostInstallTest, public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(MonitorLaunchTest, ArgumentsAndStandardInput) {
  const MonitorCase& c = GetParam();
  AddDeviceQueue(u"Office MFP", 1);
  Installed({1, 14}, {u"Office MFP"}, {});
  // Stored before the page is shown: the page finds the user when it opens and enables the monitor
  // action without a login.
  StoreUser(u"Office MFP", c.userName, c.displayName, c.password);
  auto& page = Show();
  ASSERT_TRUE(Button(page, 5081)->isEnabled());

  // Answers with the case's exit code instead of starting a process, and keeps the request for the
  // checks below.
  platform::ScriptedRunner monitor(c.exitCode);
  platform::ScopedRunner scoped(monitor);
  rollout_ui_testing::RecordedBoxes boxes;
  QTest::mouseClick(Button(page, 5081), Qt::LeftButton);

  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
  EXPECT_TRUE(Button(page, 5081)->isEnabled());
  const std::vector<platform::LaunchRequest> requests = monitor.Requests();
  // A password that is too long is refused before any launch, so there is no request to look at
  // and the test ends here.
  ASSERT_EQ(requests.size(), c.started ? 1u : 0u);
  if (!c.started) return;
  const platform::LaunchRequest& request = requests[0];
  EXPECT_EQ(request.program, platform_testing::CurrentRoot() / "Programs" / "KVO" / "Watchpost");
  // Without a display name the user name takes its place: bob is sent as both --uname and --uid.
  const std::u16string shown = *c.displayName ? c.displayName : c.userName;
  // Compared argument by argument, so the quotes and the closing backslash in Ann's name must
  // arrive as they are, with no escaping added.
  EXPECT_EQ(request.arguments,
            (std::vector<std::string>{"-i", "--host", "127.0.0.1", "--uname", platform::WideToUtf8(shown), "--uid",
                                      platform::WideToUtf8(c.userName)}));
  // The password only ever on standard input; none is an empty input, never the installer's own.
  ASSERT_TRUE(request.standardInput.has_value());
  EXPECT_EQ(*request.standardInput, c.password.empty() ? "" : c.password + "\n");
  for (const std::string& argument : request.arguments)
    EXPECT_TRUE(c.password.empty() || argument.find(c.password) == std::string::npos);
}

// 28 characters still start the monitor and 29 do not. In the refused cases the runner's 0 is
// never used, and the 13 in the message comes from the installer itself. With
// MonitorRefusesTheEntry the 22 is the monitor's own exit code. The case names become part of the
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorLaunchTest,
    ::testing::Values(
        MonitorCase{"QuoteAndBackslash", u"alice", u"Ann \"Q\" Archer\\", "secret1", 0, true,
                    "The watch post setting is completed."},
        MonitorCase{"NoDisplayName", u"bob", u"", "hunter22", 0, true, "The watch post setting is completed."},
        MonitorCase{"EmptyPassword", u"nopass", u"No Password", "", 0, true, "The watch post setting is completed."},
        MonitorCase{"Password28", u"user28", u"User", Password(28), 0, true, "The watch post setting is completed."},
        MonitorCase{"Password29", u"user29", u"User", Password(29), 0, false,
                    "The watch post setting failed (exit code 13)."},
        MonitorCase{"Password32", u"user32", u"User", Password(32), 0, false,
                    "The watch post setting failed (exit code 13)."},
        MonitorCase{"MonitorRefusesTheEntry", u"alice", u"Alice Archer", "secret1", 22, true,
                    "The watch post setting failed (exit code 22)."}),
    [](const ::testing::TestParamInfo<MonitorCase>& info) { return std::string(info.param.name); });

// Each row takes away one of the two conditions and keeps the other, so each must be enough by
// itself to hide the action.
TEST_F(PostInstallTest, MonitorActionHiddenWithoutItsModuleOrProgram) {
  const struct {
    const char* name;
    std::initializer_list<int> modules;
    bool program;
  } cases[] = {{"module not installed in this run", {1}, true}, {"program not found", {1, 14}, false}};
  AddDeviceQueue(u"Office MFP", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first row leaves the monitor program on disk; without this the second row would find it.
    fs::remove_all(platform_testing::CurrentRoot() / "Programs");
    Installed(c.modules, {u"Office MFP"}, {}, c.program);
    auto& page = Show();
    EXPECT_FALSE(Button(page, 5081)->isVisible());
    // 5091 accompanies the monitor button and must go with it, while the login stays available.
    EXPECT_FALSE(page.findChild<QWidget*>("5091")->isVisible());
    EXPECT_TRUE(Button(page, 5079)->isVisible());
  }
}

TEST_F(PostInstallTest, CloseEnterAndEscEndTheInstaller) {
  // The three ways out must behave alike. Button() is static, so the lambdas can call it without a
  // capture.
  const struct {
    const char* name;
    std::function<void(QWidget&)> act;
  } cases[] = {
      {"Close", [](QWidget& page) { QTest::mouseClick(Button(page, 5002), Qt::LeftButton); }},
      {"Enter", [](QWidget& page) { QTest::keyClick(&page, Qt::Key_Return); }},
      {"Esc", [](QWidget& page) { QTest::keyClick(&page, Qt::Key_Escape); }},
  };
  AddDeviceQueue(u"Office MFP", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rollout_ui_testing::RecordedBoxes boxes;
    // Built anew in each round, because the previous way out ended the installer.
    Installed({1, 14}, {u"Office MFP"}, {});
    auto& page = Show();
    c.act(page);
    EXPECT_FALSE(app_->HoldsInstanceLock());
    // The lock is released at once, but the window may close only when events are processed, so
    // this waits up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !app_->GetMainFrame()->isVisible(); }, 10000));
    EXPECT_TRUE(boxes.Texts().empty());  // nothing asked
  }
}

}  // namespace
}  // namespace rollout
