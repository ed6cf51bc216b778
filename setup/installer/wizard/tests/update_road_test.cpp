// Updates and a failing package through the whole wizard on a copy of the test medium, msiexec
// doing the work: an installed package, a package of the same product on the medium in its place,
// and the update road from the top menu through the add-or-update choice and the update list to
// the installing page and the update end page; and a first installation whose driver package
// fails.
#include <QLabel>

#include <algorithm>
#include <fstream>

#include "platform/installed_products.h"
#include "rollout_ui/form_now_installing.h"
#include "platform/launcher.h"
#include "platform/registry_key.h"
#include "road_fixture.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

constexpr int kPageNetworkConfirm = 5, kPageNetworkEnd = 6, kPageAddOrUpdate = 15, kPageConfirmUpdate = 16,
              kPageUpdateEnd = 26;
constexpr char16_t kRunOnceKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// One update: the package a person installed before (the medium's own, or an older one of the same
// product), the variant of the medium put in its place, and what the update end page and the
// installed products then show.
struct UpdateCase {
  const char* variant;
  const char* key;
  const char16_t* productCode;
  bool olderFromTest;
  const char* text;
  const char16_t* versionAfter;
  bool restartPending;
};

// A newer driver over the medium's 1.0 updates in place; the monitor package that asks for a
// restart (3010 and a RunOnce value that resumes it) is retried at the next start; a newer driver
// whose update fails is rolled back and is to be retried by hand.
const UpdateCase kCases[] = {
    {"gdi-newer", "GDI", rollout_testing::kGdiProductCode, false,
     "To complete the updating, please restart your computer.", u"1.1.0", false},
    {"watchpost-reboot", "WATCHPOST", rollout_testing::kWatchpostProductCode, true,
     "The software was not installed by update processing normally.\nWhen you restart the computer, update "
     "process of software is retried automatically.",
     u"1.0.0", true},
    {"gdi-failing-update", "GDI", rollout_testing::kGdiProductCode, false,
     "The software was not installed by update processing normally.\nPlease retry updating the sofftware manually, "
     "after you restart the computer.",
     u"1.0.0", false},
};

class UpdateRoadTest : public rollout_ui_testing::RoadFixture, public ::testing::WithParamInterface<UpdateCase> {
 protected:
  // Installs `package` as a person did before: msiexec, quietly, on the medium's device address.
  static void InstallBefore(const fs::path& package) {
    platform::Process msiexec =
        platform::StartProgram("msiexec", {"/i", package.string(), "/qn", "ADDRESSE=127.0.0.1"});
    ASSERT_TRUE(msiexec);
    msiexec.Wait();
    ASSERT_EQ(msiexec.ExitCode(), 0) << package;
  }
  // A package of version 0.9.0 of the product `code` that puts one file down.
  fs::path OlderPackage(const std::u16string& code) {
    const fs::path folder = old_ / "older";
    fs::create_directories(folder);
    std::ofstream(folder / "older.txt") << "0.9.0";
    const std::string product = platform::WideToUtf8(code);
    EXPECT_TRUE(platform_testing::BuildMsiPackage(
        folder / "older.msi",
        {{"ProductCode", product}, {"ProductVersion", "0.9.0"}, {"ProductLanguage", "1033"}, {"ProductName", "Older"}},
        platform_testing::MsiFileTables("Older", {"older.txt"}, "{8F3C1A20-7100-4A01-9E10-0000000009F0}")));
    return folder / "older.msi";
  }
  static std::u16string InstalledVersion(const std::u16string& code) {
    for (const platform::InstalledProduct& product : platform::ReadInstalledProducts())
      if (product.productCode == code) return product.version;
    return {};
  }
  static bool HasRunOnceValue(const std::u16string& name) {
    platform::RegistryKey key;
    std::u16string value;
    return key.Open(HKEY_LOCAL_MACHINE, kRunOnceKey) == ERROR_SUCCESS &&
           key.ReadString(name.c_str(), value) == ERROR_SUCCESS;
  }
};

// Each case runs on a fresh root of its own.
TEST_P(UpdateRoadTest, TheUpdateEndPageTellsHowTheUpdateWent) {
  const UpdateCase& c = GetParam();
  prefix_ = std::string("update_") + c.variant + "_";
  const fs::path folder = rollout_testing::PackageFolder(medium_, c.key);
  const fs::path package = folder / (std::string(c.key) == "GDI" ? "gdi.msi" : "watchpost.msi");
  InstallBefore(c.olderFromTest ? OlderPackage(c.productCode) : package);
  rollout_testing::UseVariant(medium_, c.variant, c.key);
  rollout_ui_testing::RecordedBoxes boxes;
  StartRollout();

  const std::vector<int> shown = WalkTo(kPageUpdateEnd, [&](int page) {
    if (page == kPageAddOrUpdate) {
      Choose(5018);  // update
      Click(5021);
    } else if (page == kPageConfirmUpdate) {
      Click(5030);  // Install
    } else {
      return false;
    }
    return true;
  });
  ASSERT_EQ(app_->CurrentIndex(), kPageUpdateEnd) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, kPageAddOrUpdate, kPageConfirmUpdate, kPageNowInstalling}));
  EXPECT_EQ(gui_testing::Child<QLabel>(&Page(), "5075")->text().toStdString(), c.text);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
  EXPECT_EQ(InstalledVersion(c.productCode), c.versionAfter);
  EXPECT_EQ(HasRunOnceValue(c.productCode), c.restartPending);
}

INSTANTIATE_TEST_SUITE_P(Variants, UpdateRoadTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UpdateCase>& info) {
                           std::string name = info.param.variant;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// A driver package whose port action fails, on a first installation of the typical modules: its
// row is marked failed, the other modules install, and nothing of it stays (no product, port or
// queue). On an update the port action does not run, so this package fails only when it is new.
TEST_F(UpdateRoadTest, AFailingPackageIsMarkedAndLeavesNothing) {
  prefix_ = "failing_";
  rollout_testing::UseVariant(medium_, "gdi-failing", "GDI");
  rollout_ui_testing::RecordedBoxes boxes;
  StartRollout();
  UINT bullet = 0;
  const std::vector<int> shown = WalkTo(kPageNetworkEnd, [&](int page) {
    if (page == kPageNetworkConfirm) {
      Click(5027);  // Install
    } else if (page == kPageNowInstalling) {
      auto& installing = dynamic_cast<CFormNowInstalling&>(Page());
      // The row's bullet shows the result once the module is done.
      const auto mark = [&]() -> UINT {
        const CCustomBitmapButton* row = installing.Bullet(1);
        return row ? row->NormalBitmapId() : 0;
      };
      EXPECT_TRUE(QTest::qWaitFor([&] { return mark() == kBulletInstalled || mark() == kBulletFailed; }, 600000));
      bullet = mark();
      EXPECT_TRUE(QTest::qWaitFor([&] { return app_->CurrentIndex() != kPageNowInstalling; }, 600000));
    } else {
      return false;
    }
    return true;
  });
  ASSERT_EQ(app_->CurrentIndex(), kPageNetworkEnd) << ::testing::PrintToString(shown);
  EXPECT_EQ(bullet, kBulletFailed);
  EXPECT_EQ(app_->GetDocument()->Modules().NetworkList().Record(1)->exitCode, 1603u);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
  EXPECT_EQ(InstalledVersion(rollout_testing::kGdiProductCode), u"");
  EXPECT_EQ(InstalledVersion(rollout_testing::kWatchpostProductCode), u"1.0.0");
  EXPECT_FALSE(platform_testing::ReadQueueSetup(rollout_testing::kMediumDriver));
  EXPECT_FALSE(platform_testing::ReadQueueSetup(rollout_testing::kMediumPrinter));
  EXPECT_FALSE(platform_testing::HasPort(u"IP_127.0.0.1"));
}

}  // namespace
}  // namespace rollout
