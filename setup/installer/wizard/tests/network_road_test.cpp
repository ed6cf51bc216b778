// One network installation as a person makes it, from the top menu of Rollout on a copy of the
// test medium to the post-install settings page, against a simulated device found by the search:
// msiexec really installs the medium's packages (the driver package's actions make the port and
// the queue), the login goes through the user authentication library's dialog, the installed
// device monitor's install mode takes its command line and standard input, and a job printed on
// the new queue reaches the device. The search library keeps the first root's settings file for
// the whole process, so this runs in a program of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <vector>

#include "Application/Application.h"
#include "MonitoredEntry/Serializer.h"
#include "after_install_fixture.h"
#include "devicesim_testing/discovered_devices.h"
#include "devicesim_testing/queue_job.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gui_testing/gui_testing.h"
#include "lrc/lrc_reader.h"
#include "platform/atomic_file.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform_testing/scoped_env.h"
#include "rollout/installed_fonts.h"
#include "rollout_medium/medium.h"
#include "rollout_ui/page_index.h"
#include "ugate_testing/ugate_testing.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

const char kJob[] =
    "\x1b%-12345X@PJL JOB NAME=\"Road\"\r\n@PJL ENTER LANGUAGE = PCL\r\n\x1b"
    "E road page\x1b%-12345X";

// Programs start for real, but the installed device monitor runs its install mode in this
// process, as the monitor's own tests run it, so that its settings sheet can be answered with OK.
// The requests are kept: what the monitor's command line held.
class MonitorInProcessRunner : public platform::Runner {
 public:
  // Opens the installer's own text file again once the monitor closed it on its way out.
  std::function<void()> afterMonitor;
  std::vector<platform::LaunchRequest> monitorRequests;

  platform::Process Run(const platform::LaunchRequest& request) override {
    if (request.kind != platform::LaunchRequest::Kind::Start || request.program.filename() != "Watchpost")
      return platform::RealRunner().Run(request);
    monitorRequests.push_back(request);
    const std::string input = request.standardInput.value_or("");
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const bool written = ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(fds[1]);
    gui_testing::OnModal("EntryConfigSheet",
                         [](QWidget* sheet) { gui_testing::Child<QPushButton>(sheet, "IDOK")->click(); });
    Watchpost::Application monitor(request.arguments, platform::SystemClock(), fds[0]);
    monitor.InitInstance();
    const int code = monitor.ExitInstance(0);
    ::close(fds[0]);
    if (afterMonitor) afterMonitor();
    return platform::Process::Finished(written ? code : -1);
  }
};

class NetworkRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::SetVersionInfo(rollout_ui_testing::kWindows7));
    devices_ = std::make_unique<devicesim::testing::DiscoveredDevices>(
        std::vector<devicesim::testing::SimulatedDeviceProfile>{{"Front Desk", "1.00", "FRONTDESK"}});
    Sim().GetDevice().Update([](devicesim::DeviceState& state) {
      state.users = {{"alice", "secret1", "Alice Archer", "Sales"}};
    });
    findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices_->AddressList());
    findhawk_testing::SetIniValue(u"Application", u"SendPort", std::to_string(devices_->SearchPort()));
    medium_ = rollout_testing::CopyMedium();
    rollout_testing::WriteRawPort(medium_, Sim().RawPortNumber());
    old_ = fs::current_path();
    fs::current_path(medium_);
  }
  void TearDown() override {
    app_.reset();
    fs::current_path(old_);
  }

  devicesim::Simulator& Sim() { return devices_->Sim(0); }
  CFormInstallerBase& Page() { return *app_->Page(app_->CurrentIndex()); }
  void Click(int id) {
    QAbstractButton* button = gui_testing::Child<QAbstractButton>(&Page(), std::to_string(id).c_str());
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id << " on page " << app_->CurrentIndex();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // A radio button takes a click on its mark.
  void Choose(int id) {
    QAbstractButton* button = gui_testing::Child<QAbstractButton>(&Page(), std::to_string(id).c_str());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    ASSERT_TRUE(button->isChecked()) << id << " on page " << app_->CurrentIndex();
  }
  // A picture of each page shown, beside the test program (the working folder is the medium).
  void Screenshot(const std::string& name) {
    const fs::path folder = old_ / "screenshots";
    fs::create_directories(folder);
    app_->GetMainFrame()->grab().save(QString::fromStdString((folder / ("rollout_road_" + name)).string() + ".png"));
  }

  // Rollout as the program makes it, over the copied medium.
  void StartRollout() {
    app_ = std::make_unique<CRolloutApp>();
    ASSERT_TRUE(app_->InitInstance([this](StartupDialog* startup) {
      RolloutServices services;
      services.makeMedia = [](const CConfigFileHandler& config, const DeviceSelection& devices,
                              const LanguageSelection& language, const OSSelection& os) {
        return std::make_unique<MediaLookups>(config, devices, language, os);
      };
      services.products = &products_;
      services.makeInstaller = MakeOptionInstaller;
      services.fonts = &fonts_;
      services.startup = startup;
      services.settingFile = platform::Utf8ToWide((medium_ / "setting.ini").string());
      return std::make_unique<CRolloutDoc>(std::move(services));
    }));
    app_->GetMainFrame()->show();
  }

  // The login library reaches the device at the HTTP port a queue's last transfer used; the
  // simulator listens on its own port, not on 80.
  void RecordDevicePortFor(const std::u16string& queue) {
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(queue.c_str(), &printer, nullptr));
    char16_t guid[64] = {};
    DWORD type = 0, needed = 0;
    const DWORD read =
        GetPrinterDataW(printer, u"PrinterGUID", &type, reinterpret_cast<BYTE*>(guid), sizeof guid - 2, &needed);
    ClosePrinter(printer);
    ASSERT_EQ(read, 0u);
    platform::RegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Pellan\\Printers\\" + std::u16string(guid)), 0);
    ASSERT_EQ(key.WriteDword(u"Recent Transfer", DWORD{Sim().HttpPort()} << 16), 0);
  }

  std::vector<Watchpost::MonitoredEntry::Entry> MonitorEntries() {
    std::string bytes;
    if (platform::ReadWholeFile(platform::WideToUtf8(Watchpost::Serializer::GetDataFilePath()), bytes)) return {};
    const auto manager = Watchpost::Serializer::FromBytes(bytes);
    const Watchpost::MonitoredEntry::EntryLock lock(*manager);
    std::vector<Watchpost::MonitoredEntry::Entry> entries;
    for (const Watchpost::MonitoredEntry::EntryPtr& entry : manager->GetEntryDB().GetEntryList())
      entries.push_back(*entry);
    return entries;
  }

  platform_testing::ScopedEnv path_{
      "PATH", platform_testing::BinaryFolder().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
  std::unique_ptr<devicesim::testing::DiscoveredDevices> devices_;
  fs::path medium_, old_;
  MsiLibrary msi_;
  MsiProductStore products_{msi_};
  FontconfigFonts fonts_;
  std::unique_ptr<CRolloutApp> app_;
};

TEST_F(NetworkRoadTest, FromTheTopMenuToAJobOnTheNewQueue) {
  rollout_ui_testing::RecordedBoxes boxes;
  MonitorInProcessRunner runner;
  platform::ScopedRunner scoped(runner);
  StartRollout();
  runner.afterMonitor = [this] { app_->GetDocument()->Resources().OpenLrc(); };

  std::vector<int> shown;
  // Walks the pages with what a person chooses on each, up to the post-install page.
  for (int steps = 0; steps < 30 && app_->CurrentIndex() != 8; ++steps) {
    const int index = app_->CurrentIndex();
    shown.push_back(index);
    Screenshot("page" + std::to_string(index));
    switch (index) {
      case kPageSelectMenu:
        Click(5001);
        break;
      case kPageAcceptLicense:
        Click(5023);
        break;
      case kPageSelectConnection:
        Choose(5026);  // network
        Click(5021);
        break;
      case kPageSelectInstallation:
        Choose(5019);  // custom: the module list comes next
        Click(5021);
        break;
      case kPageNetworkInputIP: {
        // The dialog shows the last search's devices (none yet): Refresh searches, on the port the
        // settings give, and the device found is chosen.
        QString shownAddress;
        gui_testing::OnModal("CFindhawkDlg", [&](QWidget* dialog) {
          shownAddress = gui_testing::Child<QLineEdit>(dialog, "6012")->text();
          gui_testing::Child<QPushButton>(dialog, "6010")->click();
          gui_testing::ChooseSearchedDevice(0);
        });
        Click(5016);
        EXPECT_EQ(shownAddress.toStdString(), "127.0.0.1") << "the medium's address before the search";
        Click(5021);
        break;
      }
      case 5:
        Click(5027);  // Install
        break;
      case kPageNowInstalling:
        ASSERT_TRUE(QTest::qWaitFor([&] { return app_->CurrentIndex() != kPageNowInstalling; }, 600000));
        break;
      case 6:
        Click(5005);  // Finish leads to the settings
        break;
      default:
        Click(5021);  // the module list and the folder pages keep what the medium chose
        break;
    }
    if (HasFatalFailure()) return;
  }
  ASSERT_EQ(app_->CurrentIndex(), 8) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 9, 10, 11, 12, 13, 4, 5, 7, 6}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});

  // Installed: the device's address from the search, the queue the driver package made and renamed.
  const std::u16string address = platform::Utf8ToWide(devices_->Address(0));
  EXPECT_EQ(app_->GetDocument()->Choices().deviceAddress.Format(), address);
  const auto setup = platform_testing::ReadQueueSetup(rollout_testing::kMediumPrinter);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->port, u"IP_" + address);

  // The post-install page: the login, then the device monitor's settings.
  Screenshot("post_install");
  RecordDevicePortFor(rollout_testing::kMediumPrinter);
  {
    ugate_testing::ModalScript script({ugate_testing::UserMode(0, "secret1")});
    Click(5079);
    EXPECT_EQ(script.Seen().size(), 1u);
  }
  Click(5081);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The watch post setting is completed."});
  ASSERT_EQ(runner.monitorRequests.size(), 1u);
  const platform::LaunchRequest& monitor = runner.monitorRequests[0];
  EXPECT_EQ(monitor.arguments, (std::vector<std::string>{"-i", "--host", devices_->Address(0), "--uname",
                                                         "Alice Archer", "--uid", "alice"}));
  EXPECT_EQ(monitor.standardInput, "secret1\n");
  const std::vector<Watchpost::MonitoredEntry::Entry> entries = MonitorEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].GetProperty().GetMFP().GetHost(), address);
  EXPECT_EQ(entries[0].GetProperty().GetUser().GetID(), u"alice");
  EXPECT_EQ(entries[0].GetProperty().GetUser().GetPassword().ToString(), u"secret1");
  Screenshot("monitor_set");
  Click(5002);  // Close

  devicesim::testing::ExpectQueueJobReachesDevice(Sim(), rollout_testing::kMediumPrinter,
                                                  std::string(kJob, sizeof kJob - 1));
}

}  // namespace
}  // namespace rollout
