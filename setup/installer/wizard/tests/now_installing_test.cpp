// The installing page on the test medium or a written one, whose packages msiexec really
// installs: rows and their marks, setting actions, new printers, the desktop shortcut, updates,
// failures and the Windows Installer engine.
#include "rollout_ui/form_now_installing.h"

#include <QTest>

#include "after_install_fixture.h"
#include "platform/clock.h"
#include "rollout_ui/page_index.h"
#include "platform/paths.h"
#include "platform/installed_products.h"
#include "platform/profile.h"
#include "platform/registry_key.h"
#include "platform_testing/qt_application.h"
#include "rollout/shortcut.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

using rollout_testing::kMediumDriver;
using rollout_testing::kMediumPrinter;
using rollout_ui_testing::PackagePrinter;

[[maybe_unused]] ::testing::Environment* const g_application = platform_testing::AddQtApplication();

constexpr int kFirstPage = 5;

class NowInstallingTest : public ::testing::Test, protected rollout_ui_testing::AfterInstallMedium {
 protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }
  CFormNowInstalling& Page() { return *dynamic_cast<CFormNowInstalling*>(app_->Page(kPageNowInstalling)); }
  // The bitmap of the bullet of the module's row; 0 when the module has no row.
  UINT Mark(int id) {
    const CCustomBitmapButton* bullet = Page().Bullet(id);
    return bullet ? bullet->NormalBitmapId() : 0;
  }
  // Shows the page after page 5 and waits until it has moved on; the page it went to.
  int Install() {
    app_->GoToPage(kFirstPage);  // the pages are made here
    Page().SetClock(clock_);
    app_->GoToPage(kPageNowInstalling);
    Screenshot("rollout_now_installing");
    EXPECT_TRUE(QTest::qWaitFor([this] { return app_->CurrentIndex() != kPageNowInstalling; }, 120000));
    return app_->CurrentIndex();
  }
  std::vector<std::u16string> NewPrinters() const { return Names(false); }
  std::vector<std::u16string> NewFaxPrinters() const { return Names(true); }
  std::vector<std::u16string> Names(bool fax) const {
    std::vector<std::u16string> names;
    const InstallChoices& choices = app_->GetDocument()->Choices();
    for (std::size_t i = 0;; ++i) {
      const std::u16string name = fax ? choices.GetNewFaxPrinterName(i) : choices.GetNewPrinterName(i);
      if (name.empty()) return names;
      names.push_back(name);
    }
  }
  static bool QueueExists(const std::u16string& name) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) return false;
    ClosePrinter(handle);
    return true;
  }
  static fs::path DesktopShortcut() {
    return platform::KnownFolder(platform::Folder::Desktop) / "Machine Web Page.url";
  }
  // The value that module 1's setting actions write on the test medium; empty when missing.
  static std::u16string MediumSettingValue() {
    platform::RegistryKey key;
    std::u16string value;
    if (key.Open(HKEY_LOCAL_MACHINE, u"Software\\Tervane\\Medium") == ERROR_SUCCESS) key.ReadString(u"Printer", value);
    return value;
  }

  platform::ManualClock clock_;
};

struct NewPrintersCase {
  const char* name;
  const char* feature;
  std::vector<PackagePrinter> printers;  // of module 1, added in this order
  std::vector<std::u16string> expected;  // the new printer names, after the setting actions
};

void PrintTo(const NewPrintersCase& c, std::ostream* os) { *os << c.name; }

class NewPrintersTest : public NowInstallingTest, public ::testing::WithParamInterface<NewPrintersCase> {};

TEST_P(NewPrintersTest, ByModuleAndModel) {
  const NewPrintersCase& c = GetParam();
  WriteMedium("1=gdi.msi,1,,,,,,,\"2,PrinterName,Main Office\"\n12=fax.msi,1\n17=cast.msi,1\n", c.feature);
  WritePackage("GDI", "gdi.msi", 1, "1.0", {"gdi.bin"});
  WritePackage("FAX", "fax.msi", 12, "1.0", {"fax.bin"});
  WritePackage("SHEETCAST", "cast.msi", 17, "1.0", {"cast.bin"});
  WriteInf("GDI", {"Tervane T1"});
  WriteInf("FAX", {"Tervane Fax"});
  WriteInf("SHEETCAST", {"Tervane Cast"});
  packages_.AddsPrinters("gdi.msi", c.printers);
  packages_.AddsPrinters("fax.msi", {{u"Office Fax", u"Tervane Fax"}});
  packages_.AddsPrinters("cast.msi", {{u"Cast Queue", u"Tervane Cast"}});
  Start();
  ChooseNetwork({1, 12, 17});
  Document().Choices().printerShortcut = 1;

  EXPECT_EQ(Install(), 6);
  for (int id : {1, 12, 17}) EXPECT_EQ(Mark(id), kBulletInstalled) << id;
  // Module 17's models never count; the fax model's queue goes to its own list.
  EXPECT_EQ(NewPrinters(), c.expected);
  EXPECT_EQ(NewFaxPrinters(), std::vector<std::u16string>{u"Office Fax"});
  EXPECT_TRUE(QueueExists(u"Main Office"));
  EXPECT_TRUE(QueueExists(u"Cast Queue"));

  CInternetShortCut shortcut;
  ASSERT_EQ(shortcut.SetLinkPath(platform::Utf8ToWide(DesktopShortcut().string())), S_OK);
  EXPECT_EQ(shortcut.GetURL(), u"http://192.168.1.20:80/");
  EXPECT_FALSE(Page().IsRunning());
}

// The first new printer of the enumeration gets the module's setting actions, the second not;
// without InstallStep no printer moves to the front, with it the main model's printers do.
INSTANTIATE_TEST_SUITE_P(Cases, NewPrintersTest,
                         ::testing::Values(NewPrintersCase{"TwoPrintersFromOneModule",
                                                           "",
                                                           {{u"Office A", u"Tervane T1"}, {u"Office B", u"Tervane T1"}},
                                                           {u"Main Office", u"Office B"}},
                                           NewPrintersCase{"InstallStepUnset",
                                                           "",
                                                           {{u"Alpha", u"Generic Other"}, {u"Zeta", u"Tervane T1"}},
                                                           {u"Main Office", u"Zeta"}},
                                           NewPrintersCase{"InstallStepSet",
                                                           "InstallStep=1\n",
                                                           {{u"Alpha", u"Generic Other"}, {u"Zeta", u"Tervane T1"}},
                                                           {u"Zeta", u"Main Office"}}),
                         [](const ::testing::TestParamInfo<NewPrintersCase>& info) {
                           return std::string(info.param.name);
                         });

// With InstallStep set the text's rectangle holds the list; a list too long for it leaves the
// children out, and the mark of a child shows on its parent's row.
TEST_F(NowInstallingTest, InstallStepSetLeavesChildRowsOutOfALongListAndMarksTheirParent) {
  const std::vector<std::pair<int, std::string>> modules = {
      {1, "GDI"}, {2, "PCL"}, {3, "PCL6"}, {4, "PS3"}, {5, "XPS"}, {11, "SCANNER"}, {12, "FAX"}, {14, "WATCHPOST"}};
  std::string lines;
  for (const auto& [id, key] : modules) {
    lines += std::to_string(id) + "=" + key + ".msi,1\n" + (id == 12 ? "13=\n" : "");
    WritePackage(key, key + ".msi", id, "1.0", {key + ".bin"});
  }
  WriteMedium(lines, "InstallStep=1\n");
  Start();
  ChooseNetwork({1, 14});
  EXPECT_EQ(Install(), 6);
  EXPECT_EQ(Mark(1), kBulletInstalled);
  EXPECT_EQ(Page().Line(14), nullptr);
  EXPECT_EQ(Mark(14), 0u);
  EXPECT_TRUE(Document().Modules().NetworkList().WasInstalledNow(14));
  EXPECT_EQ(Mark(13), kBulletInstalled);
}

// On the test medium module 1's package makes port, driver and printer itself; that printer gets
// the model's setting actions and is the new printer, and the shortcut points at the device.
TEST_F(NowInstallingTest, OnTheTestMediumThePackagesPrinterTakesTheSettingActions) {
  CopyTestMedium();
  Start();
  ChooseNetwork({1}, u"127.0.0.1");
  Document().Choices().printerShortcut = 1;
  EXPECT_EQ(Install(), 6);
  EXPECT_EQ(Mark(1), kBulletInstalled);
  EXPECT_FALSE(QueueExists(kMediumDriver));
  const auto queue = platform_testing::ReadQueueSetup(kMediumPrinter);
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->port, u"IP_127.0.0.1");
  EXPECT_EQ(queue->driver, kMediumDriver);
  EXPECT_EQ(MediumSettingValue(), kMediumDriver);
  EXPECT_EQ(NewPrinters(), std::vector<std::u16string>{kMediumPrinter});
  EXPECT_TRUE(NewFaxPrinters().empty());

  CInternetShortCut shortcut;
  const std::u16string file = platform::Utf8ToWide(DesktopShortcut().string());
  ASSERT_EQ(shortcut.SetLinkPath(file), S_OK);
  EXPECT_EQ(shortcut.GetURL(), u"http://127.0.0.1:80/");
  char16_t icon[512] = {};
  GetPrivateProfileStringW(u"InternetShortcut", u"IconFile", u"", icon, 512, file.c_str());
  EXPECT_EQ(fs::path(platform::WideToUtf8(icon)).filename(), "tavshres.so");
  EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(u"InternetShortcut", u"IconIndex", 0, file.c_str())), -100);
}

// The medium's failing package (its port action fails) is marked and leaves no printer; the next
// module still runs. The medium asks for no shortcut to the printer.
TEST_F(NowInstallingTest, OnTheTestMediumAFailingPackageIsMarkedAndTheNextModuleRuns) {
  CopyTestMedium();
  UseVariant("gdi-failing", "GDI");
  Start();
  ChooseNetwork({1, 12}, u"127.0.0.1");
  ASSERT_EQ(Document().Choices().printerShortcut, 0);
  EXPECT_EQ(Install(), 6);
  EXPECT_EQ(Mark(1), kBulletFailed);
  EXPECT_EQ(Mark(12), kBulletInstalled);
  EXPECT_EQ(Document().Modules().NetworkList().Record(1)->exitCode, 1603u);
  EXPECT_FALSE(Document().Modules().CheckInstallResults(Document().Modules().NetworkList(), nullptr));
  EXPECT_FALSE(QueueExists(kMediumDriver));
  EXPECT_FALSE(QueueExists(kMediumPrinter));
  EXPECT_TRUE(NewPrinters().empty());
  EXPECT_FALSE(fs::exists(DesktopShortcut()));
}

// A newer medium updates module 1 in place: no setting actions, no shortcut, page 26.
TEST_F(NowInstallingTest, OnTheTestMediumAnUpdateInPlaceTakesNoSettingActionsAndNoShortcut) {
  CopyTestMedium();
  Start();
  ChooseNetwork({1}, u"127.0.0.1");
  ASSERT_EQ(Install(), 6);
  ASSERT_TRUE(QueueExists(kMediumPrinter));
  platform::RegistryKey key;
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, u"Software\\Tervane\\Medium", KEY_ALL_ACCESS), ERROR_SUCCESS);
  ASSERT_EQ(key.DeleteValue(u"Printer"), ERROR_SUCCESS);

  UseVariant("gdi-newer", "GDI");
  Start();
  Document().Choices().connection = 1;
  Document().Choices().networkAddOrUpdate = 1;
  Document().Choices().printerShortcut = 1;
  ASSERT_TRUE(Document().Modules().NetworkList().IsUpdatable(1));
  EXPECT_EQ(Install(), 26);
  EXPECT_EQ(Mark(1), kBulletInstalled);
  int reboot = 0;
  EXPECT_TRUE(Document().Modules().CheckInstallResults(Document().Modules().NetworkList(), &reboot));
  EXPECT_EQ(reboot, 0);
  const std::vector<platform::InstalledProduct> products = platform::ReadInstalledProducts();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].version, u"1.1.0");
  EXPECT_TRUE(QueueExists(kMediumPrinter));
  EXPECT_EQ(MediumSettingValue(), u"");
  EXPECT_FALSE(fs::exists(DesktopShortcut()));
}

// With an old Windows Installer engine the medium's redistributable runs first and is waited for;
// when it is missing or fails the user is told and the page before comes back.
TEST_F(NowInstallingTest, OldEngineWaitsForTheRedistributable) {
  platform::RegistryKey engine;
  ASSERT_EQ(engine.Create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Platform\\WindowsInstaller"), 0);
  ASSERT_EQ(engine.WriteString(u"EngineVersion", u"1.1.0.0"), 0);
  WriteMedium("1=gdi.msi,1\n");
  WritePackage("GDI", "gdi.msi", 1, "1.0", {"gdi.bin"});
  const fs::path utility = media_ / "Utility" / "Common";
  fs::create_directories(utility);
  const fs::path marker = platform_testing::CurrentRoot() / "engine-ran";
  const struct {
    const char* name;
    const char* script;  // none: no redistributable on the medium
    bool installs;
  } cases[] = {
      {"missing", nullptr, false},
      {"fails", "exit 1603", false},
      {"ends well", "exit 0", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(utility / "instmsiw");
    if (c.script) {
      // Slow enough that a page that did not wait would install first.
      std::ofstream(utility / "instmsiw") << "#!/bin/sh\nsleep 1\necho \"$@\" > '" << marker.string() << "'\n"
                                          << c.script << "\n";
      fs::permissions(utility / "instmsiw", fs::perms::owner_all);
    }
    rollout_ui_testing::RecordedBoxes boxes;
    Start();
    ChooseNetwork({1});
    app_->GoToPage(kFirstPage);
    Page().SetClock(clock_);
    app_->GoToPage(kPageNowInstalling);
    if (c.installs) {
      ASSERT_TRUE(QTest::qWaitFor([this] { return app_->CurrentIndex() == 6; }, 120000));
      EXPECT_TRUE(boxes.Texts().empty());
      EXPECT_EQ(Mark(1), kBulletInstalled);
    } else {
      EXPECT_EQ(app_->CurrentIndex(), kFirstPage);
      ASSERT_EQ(boxes.Texts().size(), 1u);
      EXPECT_EQ(boxes.Texts()[0].rfind("The Windows Installer engine could not be installed", 0), 0u);
      EXPECT_FALSE(Page().IsRunning());
      EXPECT_FALSE(Document().Modules().NetworkAnyProcessed());
    }
    if (c.script) {
      std::ifstream in(marker);
      std::string arguments;
      std::getline(in, arguments);
      EXPECT_EQ(arguments, "/Q");
    }
    app_.reset();
  }
}

}  // namespace
}  // namespace rollout
