// Start-up as the program runs it: the library step before the single instance, the second
// instance, the device chosen automatically with the device up and down, a server edition, and a
// copy of the program under another name.
#include "pagemill/pagemill_app.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devicesim_testing/usb_channel.h"
#include "gui_testing/gui_testing.h"
#include "pagemill/libraries.h"
#include "pagemill/message_boxes.h"
#include "pagemill/settings.h"
#include "pagemill_testing.h"
#include "pagecodec_testing/pdf_readers.h"
#include "platform/program_store.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"

namespace pagemill {
namespace {

namespace fs = std::filesystem;
using gui_testing::Child;

// The tests run the application object through InitInstance and ExitInstance and watch which
// windows and message boxes appear, in which order. InitInstance runs the dialogs itself and
// returns only after they close, so each one is answered from a watch set up beforehand. The
// device is a simulator reached through a stored port, and the settings are written first as an
// earlier run would leave them. The missing library needs a program folder of its own, so that
// test starts itself again as a child process, which this environment variable marks.
constexpr char kChildVariable[] = "PAGEMILL_STARTUP_CHILD";

using pagemill_testing::BoxRecorder;
using pagemill_testing::ModalWatch;

// The windows shown while it lives, by name, in order.
class ShownWindows : public QObject {
 public:
  // Installed on the application, the filter sees the events of all its widgets, so a QApplication
  // must exist before and after this object's life.
  ShownWindows() { QApplication::instance()->installEventFilter(this); }
  ~ShownWindows() override { QApplication::instance()->removeEventFilter(this); }
  QStringList names;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    // Show events reach child widgets too; only top-level windows are noted, once for each time
    // they are shown.
    if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow()) names << widget->objectName();
    return false;
  }
};

// A file that cannot be opened gives an empty text.
std::string FileText(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Run in a copy of the program's folder without the TIFF encoder (see below).
TEST(StartupTest, AMissingLibraryIsNamedBeforeTheSingleInstanceCheck) {
  // The same test body plays both parts: the child finds the variable and runs the program, the
  // parent prepares the folder below and starts the child.
  if (std::getenv(kChildVariable) != nullptr) {
    // With the lock already taken, a start that checked for another instance first would show that
    // box instead of the library's.
    platform::NamedLock running(kInstanceMutexName);  // another instance holds the mutex
    ASSERT_TRUE(running.TryAcquire());
    BoxRecorder recorder;
    CPagemillApp app;
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].caption, u"Pagemill");
    EXPECT_EQ(recorder.shown[0].text, u"Pagemill cannot start: the library tavtiffcodec.dll could not be loaded.");
    EXPECT_EQ(recorder.shown[0].owner, nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
    return;
  }
  // The program's folder without tavtiffcodec.so, its texts library under this program's name.
  const fs::path folder = platform_testing::CurrentRoot() / "Apps";
  fs::create_directories(folder);
  // The files are hard-linked or copied, not symlinked: a symlink would resolve back to the
  // original folder, where the encoder is present.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  // The texts library is looked up by the program's name, so for a binary called pagemill_tests
  // the link is pagemill_testsr.so.
  const std::pair<std::string, std::string> files[] = {
      {self.filename().string(), self.filename().string()},
      {"platform.so", "platform.so"},
      {"platform_gui.so", "platform_gui.so"},
      {"tavxwire.so", "tavxwire.so"},
      {"tavfhawk.so", "tavfhawk.so"},
      {"tavpdfcodec.so", "tavpdfcodec.so"},
      {"tavcodec.so", "tavcodec.so"},
      {"sti.so", "sti.so"},
      {"Pagemillr.so", self.filename().string() + "r.so"},
  };
  for (const auto& [from, to] : files) {
    std::error_code error;
    // Hard links cannot cross file systems; the copy takes over then, and throws if it fails as
    // well.
    fs::create_hard_link(self.parent_path() / from, folder / to, error);
    if (error) fs::copy_file(self.parent_path() / from, folder / to);
  }
  ::setenv(kChildVariable, "1", 1);
  std::string output;
  const int status =
      pagecodec_testing::RunTool({(folder / self.filename()).string(),
                                  "--gtest_filter=StartupTest.AMissingLibraryIsNamedBeforeTheSingleInstanceCheck"},
                                 &output);
  ::unsetenv(kChildVariable);
  EXPECT_EQ(status, 0) << output;
  // A filter that matches no test also ends with status 0, so the output must show that one test
  // really ran.
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

class StartupDeviceTest : public devicesim::testing::UsbSimulatorFixture {
 protected:
  void SetUp() override {
    // The base set-up goes first, as ProgramFolder() is the fixture's.
    UsbSimulatorFixture::SetUp();
    program_ = ProgramFolder() / "Pagemill";
  }
  // The settings file of the program as a previous run left it.
  void StoreSettings(int isNotShowDlg, std::uint16_t port) {
    // Goes through the program's own save, which writes the current records; that is why all three
    // are set before SaveSettings. The port decides whether the device answers, and isNotShowDlg
    // set to 1 lets the start skip the selection when it does.
    PagemillSettings settings(program_.parent_path() / "setting" / "Pagemill.ini");
    settings.mfpInfo.machineName = u"Office";
    settings.mfpInfo.ipv4Address = u"127.0.0.1";
    settings.mfpInfo.httpPortNumber = port;
    settings.mfpInfo.isNotShowDlg = isNotShowDlg;
    SetSettingInfo(settings.settingInfo);
    SetMfpInfo(settings.mfpInfo);
    SetPasswordInfo(settings.passwordInfo);
    ASSERT_TRUE(SaveSettings(settings));
    settingsFile_ = platform::ProgramStoreForRead(settings.File());
  }

  fs::path program_;
  fs::path settingsFile_;
};

TEST_F(StartupDeviceTest, ADeviceUpOpensTheMainDialogWithoutTheSelection) {
  // The server run comes second because the version set for it is not put back within the loop.
  for (const bool server : {false, true}) {
    if (server) {
      platform::VersionInfo version;
      version.major = 6;
      version.minor = 1;
      version.productType = VER_NT_SERVER;
      ASSERT_TRUE(platform::SetVersionInfo(version));
    }
    StoreSettings(1, HttpPort());
    BoxRecorder recorder;
    bool selectionShown = false;
    // This dialog must not appear. If it does, the click closes it, so the test fails on the flag
    // below instead of waiting for an answer.
    const ModalWatch selection("CSelectMfpDlg", [&](QWidget* dialog) {
      selectionShown = true;
      Child<QPushButton>(dialog, "3203")->click();
    });
    bool mainShown = false;
    const ModalWatch main("CMainDlg", [&](QWidget* dialog) {
      mainShown = true;
      // The start-up window is gone; a server edition has no Still Image.
      for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->objectName() == "CProgressDlg" && window->isVisible());
      EXPECT_EQ(Libraries().stillImage.Loaded(), !server) << server;
      Child<QPushButton>(dialog, "1602")->click();
    });
    ShownWindows windows;
    CPagemillApp app(program_);
    // False is the answer after a normal run too: the main dialog has already opened and closed
    // inside the call, so there is no message loop left to run.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(windows.names, (QStringList{"CProgressDlg", "CMainDlg"})) << server;
    EXPECT_TRUE(mainShown) << server;
    EXPECT_FALSE(selectionShown) << server;
    EXPECT_TRUE(recorder.shown.empty()) << server;
  }
}

TEST_F(StartupDeviceTest, ADeviceDownShowsTheErrorAndTheSelectionAndACancelledStartWritesNothing) {
  // Nothing is expected to answer on port 1, so the connection fails although the stored settings
  // ask to skip the selection.
  StoreSettings(1, 1);
  // Read before the start, so the comparison at the end shows that the cancelled start left the
  // file byte for byte the same.
  const std::string stored = FileText(settingsFile_);
  BoxRecorder recorder;
  bool selectionShown = false;
  const ModalWatch selection("CSelectMfpDlg", [&](QWidget* dialog) {
    selectionShown = true;
    for (QWidget* window : QApplication::topLevelWidgets())
      EXPECT_FALSE(window->objectName() == "CProgressDlg" && window->isVisible());
    Child<QPushButton>(dialog, "3203")->click();
  });
  ShownWindows windows;
  CPagemillApp app(program_);
  EXPECT_FALSE(app.InitInstance());
  app.ExitInstance();
  EXPECT_EQ(windows.names, (QStringList{"CProgressDlg", "CSelectMfpDlg"}));
  EXPECT_TRUE(selectionShown);
  // The recorder takes the error box, which is why it is counted here and missing from the window
  // names.
  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0].text, u"Unable to connect to the scanner.");
  EXPECT_EQ(FileText(settingsFile_), stored);
}

TEST_F(StartupDeviceTest, ASecondInstanceOrACopyUnderAnotherName) {
  // A copy named Scan keeps its settings in setting/Scan.ini and still uses the one mutex.
  CPagemillApp copy(program_.parent_path() / "Scan");
  EXPECT_EQ(copy.InitProfile(u"", u""), 0);
  EXPECT_EQ(copy.ProfilePath(), program_.parent_path() / "setting" / "Scan.ini");

  // A second lock object in the same process stands in for the other instance.
  platform::NamedLock first(kInstanceMutexName);
  ASSERT_TRUE(first.TryAcquire());
  BoxRecorder recorder;
  EXPECT_FALSE(copy.InitInstance());
  ASSERT_EQ(recorder.shown.size(), 1u);
  EXPECT_EQ(recorder.shown[0].text, u"Pagemill is already running. ");
  EXPECT_EQ(recorder.shown[0].type, MB_ICONERROR | MB_TOPMOST);
  EXPECT_EQ(recorder.shown[0].owner, nullptr);
  // The refused start must not release the mutex it failed to get.
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(copy.ExitInstance(), 0);
  EXPECT_EQ(copy.ExitInstance(), 0);  // once
}

}  // namespace
}  // namespace pagemill
