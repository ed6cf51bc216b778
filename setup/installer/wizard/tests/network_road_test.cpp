// One network installation as a person makes it, from the top menu of Rollout on a copy of the
// test medium to the post-install settings page, against a simulated device found by the search:
// msiexec really installs the medium's packages (the driver package's actions make the port and
// the queue), the login goes through the user authentication library's dialog, the installed
// device monitor's install mode takes its command line and standard input, the security print test
// reaches the device as a secure job, and a page script printed through the graphics engine host
// on the new queue reaches the device. The search library keeps the first root's settings file for
// the whole process, so this runs in a program of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include <QLineEdit>
#include <QPushButton>

#include "Application/Application.h"
#include "MonitoredEntry/Serializer.h"
#include "devicesim/received_host_job.h"
#include "devicesim_testing/discovered_devices.h"
#include "findhawk_testing/findhawk_testing.h"
#include "gdiprint/run.h"
#include "gdiprint/script.h"
#include "platform/atomic_file.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "road_fixture.h"
#include "ugate_testing/ugate_testing.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

constexpr int kPageNetworkConfirm = 5, kPageNetworkEnd = 6, kPagePostInstall = 8;

// A black square of 600 logical units on a white page.
const char kPageScript[] = "document Road\npage\nbrush solid 000000\nfillrect 600 600 1200 1200\nendpage\nenddoc\n";

// The bounding box of a decoded page's black pixels: {width, height}, {0, 0} for a white page.
std::pair<std::uint32_t, std::uint32_t> InkedSize(const devicesim::PageImage& page) {
  std::uint32_t left = page.width, top = page.height, right = 0, bottom = 0;
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x)
      if (!page.White(x, y)) {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
      }
  return right == 0 ? std::pair<std::uint32_t, std::uint32_t>{0, 0} : std::pair{right - left, bottom - top};
}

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

class NetworkRoadTest : public rollout_ui_testing::RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    devices_ = std::make_unique<devicesim::testing::DiscoveredDevices>(
        std::vector<devicesim::testing::SimulatedDeviceProfile>{{"Front Desk", "1.00", "FRONTDESK"}});
    Sim().GetDevice().Update([](devicesim::DeviceState& state) {
      state.users = {{"alice", "secret1", "Alice Archer", "Sales"}};
    });
    findhawk_testing::SetIniValue(u"Application", u"ProbeAddresses", devices_->AddressList());
    findhawk_testing::SetIniValue(u"Application", u"SendPort", std::to_string(devices_->SearchPort()));
    rollout_testing::WriteRawPort(medium_, Sim().RawPortNumber());
    // The security print test sends to the simulator's RAW port in place of 9100, and waits long
    // enough for the test page's program to start.
    platform::RegistryKey toolface;
    ASSERT_EQ(toolface.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\Toolface"), 0);
    for (const auto& [name, value] : {std::pair<const char16_t*, DWORD>{u"RawPort", Sim().RawPortNumber()},
                                      {u"WaitTimeout", 60000},
                                      {u"PollInterval", 20},
                                      {u"SendTimeout", 30}})
      ASSERT_EQ(toolface.WriteDword(name, value), 0) << platform::WideToUtf8(name);
  }

  devicesim::Simulator& Sim() { return devices_->Sim(0); }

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

  std::unique_ptr<devicesim::testing::DiscoveredDevices> devices_;
};

TEST_F(NetworkRoadTest, FromTheTopMenuToAPageOnTheNewQueue) {
  rollout_ui_testing::RecordedBoxes boxes;
  MonitorInProcessRunner runner;
  platform::ScopedRunner scoped(runner);
  StartRollout();
  prefix_ = "network_";
  runner.afterMonitor = [this] { app_->GetDocument()->Resources().OpenLrc(); };

  const std::vector<int> shown = WalkTo(kPagePostInstall, [&](int page) {
    switch (page) {
      case kPageSelectConnection:
        Choose(5026);  // network
        Click(5021);
        return true;
      case kPageSelectInstallation:
        Choose(5019);  // custom: the module list comes next
        Click(5021);
        return true;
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
        return true;
      }
      case kPageNetworkConfirm:
        Click(5027);  // Install
        return true;
      case kPageNetworkEnd:
        Click(5005);  // Finish leads to the settings
        return true;
    }
    return false;
  });
  ASSERT_EQ(app_->CurrentIndex(), kPagePostInstall) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 9, 10, 11, 12, 13, 4, 5, 7, 6}));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});

  // Installed: the device's address from the search, the queue the driver package made and renamed.
  const std::u16string address = platform::Utf8ToWide(devices_->Address(0));
  EXPECT_EQ(app_->GetDocument()->Choices().deviceAddress.Format(), address);
  const auto setup = platform_testing::ReadQueueSetup(rollout_testing::kMediumPrinter);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->port, u"IP_" + address);

  // The post-install page: the login, then the device monitor's settings.
  Screenshot("network_post_install");
  RecordDevicePortFor(rollout_testing::kMediumPrinter);
  {
    ugate_testing::ModalScript script({ugate_testing::UserMode(0, "secret1")});
    Click(5079);
    EXPECT_EQ(script.Seen().size(), 1u);
  }

  // The security print test: Toolface closes its connection without waiting for the device's end
  // of the stream, so its answer says nothing of what the device holds. The device's own record
  // of the job is kept only once it read the connection to its end: the test waits for that.
  const std::size_t jobsBefore = Sim().Raw().Jobs().size();
  Click(5080);
  ASSERT_TRUE(Sim().Raw().WaitForJobs(jobsBefore + 1, std::chrono::seconds(60)));
  const devicesim::ReceivedJob secured = Sim().Raw().Jobs().back();
  EXPECT_FALSE(secured.truncated || secured.timedOut);
  EXPECT_NE(secured.bytes.find("@PJL SET SECURITY = ON \r\n@PJL SET USERNAME = \"alice\"\r\n"), std::string::npos)
      << secured.bytes.substr(0, 400);
  const devicesim::ReceivedHostJob securedJob = devicesim::DecodeHostJob(secured.bytes, Sim().GetDevice().Snapshot());
  EXPECT_EQ(securedJob.job.language, "GDIP");
  EXPECT_EQ(securedJob.pages.size(), 1u);

  Click(5081);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{
                               "The security print test page data was sent.\nLog in at the machine and print the "
                               "page from its \"Security Print\" tab.",
                               "The watch post setting is completed."}));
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
  Screenshot("network_monitor_set");
  Click(5002);  // Close

  // A page printed through the graphics engine host on the new queue, decoded as the device reads
  // it. Only fax jobs carry a digest: the device's check finds none in a printer job, which it
  // prints as it comes.
  gdiprint::RunOptions options;
  options.queue = rollout_testing::kMediumPrinter;
  options.folder = platform_testing::CurrentRoot();
  ASSERT_NO_THROW(gdiprint::RunScript(gdiprint::ParseScript(kPageScript), options));
  // The secure job was the only one before it: the queue's own port sent no second test page.
  ASSERT_TRUE(Sim().Raw().WaitForJobs(jobsBefore + 2, std::chrono::seconds(60)));
  EXPECT_EQ(Sim().Raw().Jobs().size(), jobsBefore + 2);
  const devicesim::ReceivedHostJob page =
      devicesim::DecodeHostJob(Sim().Raw().Jobs().back().bytes, Sim().GetDevice().Snapshot());
  EXPECT_EQ(page.job.language, "GDIP");
  EXPECT_EQ(page.digest, devicesim::DigestCheck::Absent) << devicesim::DigestCheckName(page.digest);
  ASSERT_EQ(page.pages.size(), 1u);
  const auto [width, height] = InkedSize(page.pages[0]);
  EXPECT_GT(width, 0u);
  EXPECT_EQ(width, height) << "the square drawn";
}

}  // namespace
}  // namespace rollout
