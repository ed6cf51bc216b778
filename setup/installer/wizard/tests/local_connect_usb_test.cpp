// The USB connection page in the real frame over a medium whose module 6 the installation ran:
// devices are plugged in through the platform as plug and play would set them up from the INF
// files the package stored, and the page's clock is driven by the test.
#include "rollout_ui/local_connect_usb.h"

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "platform/inf_store.h"
#include "platform/message_box.h"
#include "platform/spooler.h"
#include "platform/usb_device.h"
#include "platform_testing/cut_texts.h"
#include "platform_testing/mnemonics.h"
#include "platform_testing/qt_application.h"
#include "platform_testing/screenshot.h"
#include "rollout/media_lookups.h"
#include "rollout_ui/animation_static.h"
#include "rollout_ui/rollout_app.h"
#include "wizard_fixture.h"

// Set during static initialisation, so the Qt application environment is registered before the
// tests run and the widgets have an application to live in. The variable itself is never read,
// hence the attribute.
[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

namespace rollout {
namespace {

namespace fs = std::filesystem;

// Page indexes as GoToPage takes them and CurrentIndex reports them.
constexpr int kUsbPage = 25, kLocalEndPage = 24;

// Module 6 with one setting action: a printer data value on the queue that appears.
constexpr char16_t kMediaIni[] =
    u"[Language]\nEN=1033\n[Device]\nModel=SM,DevF\n[SM]\nModules=MM\nFunctions=F\n[F]\nSSL=0\n"
    u"[MM]\n6=gdi.msi,1,,,,,,,\"1,UsbArrived,0,yes\"\n[OS]\nWin7=Win7\n";

// The driver package of module 6 (a printer and a scanner model), and another maker's printer.
constexpr char kPrinterInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Printer\r\n[Manufacturer]\r\nTervane=Models,NTamd64\r\n"
    "[Models.NTamd64]\r\n\"Tervane MF6\"=MF6, USBPRINT\\TervaneMF6A1B2\r\n"
    "[MF6.NTamd64]\r\nCopyFiles=MF6.Files\r\nDataSection=Data\r\n"
    "[Data]\r\nDriverFile=tvdrv.dll\r\nConfigFile=tvui.dll\r\nDataFile=tv.ini\r\n"
    "[MF6.Files]\r\ntvdrv.dll\r\ntvui.dll\r\ntv.ini\r\n";
// The hardware id must stay the same string as in kImagingFunction, just as the printer INF's id
// matches kPrinterFunction.
constexpr char kImageInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\n[Manufacturer]\r\nTervane=Scan,NTamd64\r\n"
    "[Scan.NTamd64]\r\n\"Tervane MF6 Scanner\"=S6, USB\\VID_FFFF&PID_0001\r\n";
// Names the same three driver files as the package's printer, so a test that stores it has to
// write copies of them next to it.
constexpr char kOtherInf[] =
    "[Version]\r\nClass=Printer\r\n[Manufacturer]\r\nOther=Models,NTamd64\r\n"
    "[Models.NTamd64]\r\n\"Other Laser\"=L, USBPRINT\\OtherLaser\r\n"
    "[L]\r\nCopyFiles=L.Files\r\nDriverFile=tvdrv.dll\r\nConfigFile=tvui.dll\r\nDataFile=tv.ini\r\n"
    "[L.Files]\r\ntvdrv.dll\r\ntvui.dll\r\ntv.ini\r\n";

// A printer function fills the first field and an imaging function the second. One multifunction
// machine is therefore plugged in as two devices.
const platform::UsbDevice kPrinterFunction{u"USBPRINT\\TervaneMF6A1B2", {}, {}};
const platform::UsbDevice kImagingFunction{{}, u"USB\\VID_FFFF&PID_0001", {}};
const platform::UsbDevice kOtherPrinter{u"USBPRINT\\OtherLaser", {}, {}};

// Brings the application to the state just after module 6 was installed, with its USB device still
// awaited. A test then calls ShowPage, plugs devices with Plug and lets the page notice them with
// Tick. Plugging before or after ShowPage matters, because the page does not count devices that
// were there before it.
class LocalConnectUsbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media_ = platform_testing::CurrentRoot() / "media";
    // The package, and the driver files and INF files in a folder below it.
    const fs::path package = media_ / "Package" / "EN" / "DevF" / "GDI" / "X64";
    fs::create_directories(package);
    Write(package.parent_path() / "gdi.msi", "package");
    Write(package / "printer.inf", kPrinterInf);
    Write(package / "image.inf", kImageInf);
    for (const char* file : {"tvdrv.dll", "tvui.dll", "tv.ini"}) Write(package / file, file);
    // What the package's setup did besides: its INF files stored for plug and play.
    for (const char* inf : {"printer.inf", "image.inf"}) Store(package / inf);
    // Kept before the change of folder, since both TearDown and Screenshot go back to it.
    old_ = fs::current_path();
    fs::current_path(media_);
    rollout_ui_testing::WriteSettingIni(kMediaIni);
    // The clock is handed over by address and the hook below captures this fixture, so both must
    // be replaced in TearDown before the fixture goes away.
    previousClock_ = CFormLocalConnectUSB::SetClockForTesting(&clock_);
    // Stands in for the real message box, which would block the test. answer_ is read at each
    // call, so a test can change the reply between two clicks.
    previousHook_ = platform::SetMessageBoxHook([this](const platform::MessageBoxRequest& request) {
      asked_.push_back(request.text + u" | " + request.caption);
      return answer_;
    });

    ASSERT_TRUE(app_.InitInstance([](StartupDialog* startup) {
      RolloutServices services;
      services.makeMedia = [](const CConfigFileHandler& config, const DeviceSelection& devices,
                              const LanguageSelection& language, const OSSelection& os) {
        return std::make_unique<MediaLookups>(config, devices, language, os);
      };
      // Static because services holds its address, which has to outlive this lambda.
      static NoInstalledProducts products;
      services.products = &products;
      // No installer is supplied; what an installation would have left behind is set by hand
      // further down.
      services.makeInstaller = [](bool) { return nullptr; };
      services.startup = startup;
      services.settingFile = platform::Utf8ToWide((platform_testing::CurrentRoot() / "setting.ini").string());
      return std::make_unique<CRolloutDoc>(std::move(services));
    }));
    app_.GetMainFrame()->show();
    // The installing page's results: module 6 ran and is installed, its device not yet seen.
    CRolloutDoc& document = *app_.GetDocument();
    document.Choices().connection = 0;
    CInstallerModuleManager& modules = document.Modules();
    ASSERT_TRUE(modules.LocalList().Contains(6));
    modules.LocalList().SetSelected(6, 1);
    modules.SetProductState(6, 1);
    modules.MarkProcessed(6);
    // The precondition of every test here: module 6 is selected, installed and processed, yet its
    // device has not arrived. If this fails, the test body is skipped but TearDown still runs.
    ASSERT_TRUE(modules.LocalAwaitsUsbDevice());
  }
  void TearDown() override {
    platform::SetMessageBoxHook(previousHook_);
    CFormLocalConnectUSB::SetClockForTesting(previousClock_);
    fs::current_path(old_);
  }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The assertion returns from this helper alone, so a caller carries on after a failure, which is
  // still recorded. Plug behaves the same way.
  static void Store(const fs::path& inf) {
    fs::path stored;
    ASSERT_EQ(platform::StoreOemInf(inf, 0, stored), 0u);
  }
  static void Plug(const platform::UsbDevice& device) {
    platform::PluggedUsbDevice plugged;
    ASSERT_EQ(platform::PlugInUsbDevice(device, plugged), 0u);
  }

  // Shows the page and waits until its watch has started.
  CFormLocalConnectUSB* ShowPage() {
    app_.GoToPage(kUsbPage);
    auto* page = static_cast<CFormLocalConnectUSB*>(app_.Page(kUsbPage));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. Waiting also runs the event loop, for at most 5000 ms of real time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->IsWatching(); }, 5000));
    return page;
  }
  // A second passes: waits for the watch timer's tick.
  void Tick(CFormLocalConnectUSB& page) {
    // Read before the clock moves; read afterwards, it might already include the awaited tick and
    // the wait would run out.
    const int ticks = page.WatchTicks();
    clock_.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.WatchTicks() > ticks; }, 5000));
  }
  std::u16string PrinterData(const std::u16string& printer, const std::u16string& name) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return u"<no printer>";
    char16_t value[64] = {};
    DWORD type = 0, needed = 0;
    const DWORD status =
        GetPrinterDataW(handle, name.c_str(), &type, reinterpret_cast<LPBYTE>(value), sizeof value, &needed);
    ClosePrinter(handle);
    return status == ERROR_SUCCESS ? std::u16string(value) : u"<none>";
  }
  // Into the test's own folder, not the medium's.
  void Screenshot(const char* name) {
    fs::current_path(old_);
    platform_testing::SaveScreenshot(*app_.GetMainFrame(), name);
    fs::current_path(media_);
  }
  // Goes from 0 to 1 once the page has accepted the devices.
  int UsbArrived() { return app_.GetDocument()->Modules().LocalList().Record(6)->usbArrived; }

  fs::path media_, old_;
  platform::ManualClock clock_;
  platform::Clock* previousClock_ = nullptr;
  platform::MessageBoxHook previousHook_;
  std::vector<std::u16string> asked_;
  // Declining is the default, so an unexpected question does not end the installer.
  int answer_ = IDNO;
  // Declared last and so destroyed first, while the clock and the other members still exist.
  CRolloutApp app_;
};

TEST_F(LocalConnectUsbTest, BothFunctionsPluggedInLeadToTheEndPageWithTheSettingActions) {
  CFormLocalConnectUSB* page = ShowPage();
  ASSERT_EQ(app_.CurrentIndex(), kUsbPage);
  // One group of names per INF file of the package, the printer's model and the scanner's. The
  // page therefore waits for two devices.
  EXPECT_EQ(page->ExpectedNames(), (std::vector<std::vector<std::string>>{{"Tervane MF6"}, {"Tervane MF6 Scanner"}}));
  EXPECT_EQ(static_cast<QLabel*>(page->Control(5089))->text(), "Connect the machine to the computer with a USB cable.");
  EXPECT_EQ(page->Control(5074)->geometry(), QRect(385, 161, 330, 260));
  EXPECT_TRUE(page->Animation()->IsRunning());
  ASSERT_EQ(page->Animation()->Frames().size(), 2u);
  // Frames have the same 330 x 260 size as the control that shows them.
  EXPECT_EQ(page->Animation()->Frames()[1].size(), QSize(330, 260));
  Screenshot("rollout_usb_connection");
  EXPECT_EQ(platform_testing::MnemonicFaults(*page), std::vector<std::string>{});
  EXPECT_EQ(platform_testing::CutTextFaults(*page), std::vector<std::string>{});

  // A tick with nothing plugged in must leave the page where it is.
  Tick(*page);
  EXPECT_EQ(app_.CurrentIndex(), kUsbPage);
  // The printer function alone is fewer devices than the drivers name.
  Plug(kPrinterFunction);
  Tick(*page);
  EXPECT_EQ(app_.CurrentIndex(), kUsbPage);
  EXPECT_EQ(UsbArrived(), 0);

  // The second function completes the pair, 2 of 2, and the next tick leaves for page 24, stopping
  // both watch and animation.
  Plug(kImagingFunction);
  Tick(*page);
  EXPECT_EQ(app_.CurrentIndex(), kLocalEndPage);
  EXPECT_FALSE(page->IsWatching());
  EXPECT_FALSE(page->Animation()->IsRunning());
  EXPECT_EQ(UsbArrived(), 1);
  // The value comes from the setting action in kMediaIni, "1,UsbArrived,0,yes", and shows that the
  // action ran on the new queue.
  EXPECT_EQ(PrinterData(u"Tervane MF6", u"UsbArrived"), u"yes");
}

// Same two devices as in the successful case, but plugged in before the watch starts. Two ticks
// are given so that a late reaction would show as well.
TEST_F(LocalConnectUsbTest, ADevicePluggedInBeforeThePageDoesNotCount) {
  Plug(kPrinterFunction);
  Plug(kImagingFunction);
  CFormLocalConnectUSB* page = ShowPage();
  Tick(*page);
  Tick(*page);
  EXPECT_EQ(app_.CurrentIndex(), kUsbPage);
  EXPECT_TRUE(page->IsWatching());
  EXPECT_EQ(UsbArrived(), 0);
  EXPECT_EQ(PrinterData(u"Tervane MF6", u"UsbArrived"), u"<none>");
}

TEST_F(LocalConnectUsbTest, AnUnrelatedDeviceKeepsItWaitingWhileItStays) {
  const fs::path other = media_ / "other";
  fs::create_directories(other);
  Write(other / "other.inf", kOtherInf);
  for (const char* file : {"tvdrv.dll", "tvui.dll", "tv.ini"}) Write(other / file, file);
  Store(other / "other.inf");

  CFormLocalConnectUSB* page = ShowPage();
  // Plugged in after ShowPage, so all three count as new. Both expected functions are present, yet
  // the extra one holds the page back.
  Plug(kOtherPrinter);
  Plug(kPrinterFunction);
  Plug(kImagingFunction);
  Tick(*page);
  EXPECT_EQ(app_.CurrentIndex(), kUsbPage);

  // Removing the extra device leaves just the expected pair, and one more tick is enough to move
  // on.
  ASSERT_EQ(platform::UnplugUsbDevice(kOtherPrinter), 0u);
  Tick(*page);
  EXPECT_EQ(app_.CurrentIndex(), kLocalEndPage);
  EXPECT_EQ(UsbArrived(), 1);
}

TEST_F(LocalConnectUsbTest, CancelAsksBeforeEndingTheInstaller) {
  CFormLocalConnectUSB* page = ShowPage();
  auto* cancel = page->findChild<QAbstractButton*>("5008");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), "Cancel");
  QTest::mouseClick(cancel, Qt::LeftButton);
  // Comparing the whole list also proves that one click asks exactly once. The hook joins text and
  // caption with " | ".
  EXPECT_EQ(asked_, std::vector<std::u16string>{u"Are you sure you want to cancel the installation? | Installer"});
  EXPECT_TRUE(app_.HoldsInstanceLock());
  EXPECT_EQ(app_.CurrentIndex(), kUsbPage);

  // The page is still open after the refusal, so the same button can be clicked again. This time
  // the reply is yes, and the released instance lock shows that the installer has ended.
  answer_ = IDYES;
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_FALSE(app_.HoldsInstanceLock());
}

}  // namespace
}  // namespace rollout
