// The test medium as the engine's lookups see it: every part the installer looks for is found, in
// both of its languages, and the model's modules have their packages.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "rollout/file_manager.h"
#include "rollout/media_lookups.h"
#include "rollout/module_manager.h"
#include "rollout/msi_product_store.h"
#include "rollout_medium/medium.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// The tests run inside the medium that BuiltMedium names, not in a copy, so they may read below
// medium_ but must not write there. The engine classes are built over these same members, so a
// choice made through language_ shows in their answers.
class MediumLayoutTest : public ::testing::Test {
 protected:
  // old_ is taken before the folder changes, because TearDown goes back to it. setting.ini is
  // loaded by its bare name, so the working folder has to be the medium by then.
  void SetUp() override {
    ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""}));
    old_ = fs::current_path();
    fs::current_path(medium_);
    ASSERT_EQ(config_.Load(u"setting.ini"), S_OK);
  }
  // The working folder belongs to the whole process; left alone, later tests would start inside
  // the medium.
  void TearDown() override { fs::current_path(old_); }

  std::u16string Media(const std::string& relative) const {
    return platform::Utf8ToWide((medium_ / relative).string());
  }

  const fs::path medium_ = rollout_testing::BuiltMedium();
  fs::path old_;
  // Members are initialised in declaration order, so config_ has to stand before the selections
  // that are given it. It is still unloaded at that moment; SetUp fills it afterwards.
  CConfigFileHandler config_;
  DeviceSelection devices_{config_};
  LanguageSelection language_{config_};
  OSSelection os_{config_};
};

TEST_F(MediumLayoutTest, EveryPartIsFoundInBothLanguages) {
  CInstallerFileManager files(devices_, language_, os_, config_);
  // The first pair spells out its type because the second, a bare braced list, takes its type from
  // it. The one file manager made before the loop has to follow each language change.
  for (const auto& [langId, code] : {std::pair<WORD, std::string>{1033, "EN"}, {1036, "FR"}}) {
    SCOPED_TRACE(code);
    language_.SelectByLangId(langId);
    ASSERT_EQ(platform::WideToUtf8(language_.GetCode()), code);
    EXPECT_EQ(files.GetLicenseFile(0), Media("License/" + code + "/license.rtf"));
    EXPECT_EQ(files.GetLicenseFile(1), Media("License/" + code + "/license.txt"));
    EXPECT_EQ(files.GetReadmeFile(), Media("Readme/" + code + "/Readme.txt"));
    EXPECT_EQ(files.GetResourceLibraryPath(), Media("Resource/" + code + "/resource.so"));
    EXPECT_TRUE(fs::is_regular_file(medium_ / "Resource" / code / "resource.lrc"));
    EXPECT_EQ(files.GetManualFolder(), Media("Manual/" + code + "/"));
    EXPECT_TRUE(fs::is_regular_file(medium_ / "Manual" / code / "guide.html.ini"));
  }
  EXPECT_EQ(files.GetOpeningFolder(), Media("Resource/Common/Opening/"));
  // The distance between the two iterators is the number of entries in the folder, so one more or
  // one fewer fails here.
  EXPECT_EQ(std::distance(fs::directory_iterator(medium_ / "Resource/Common/Opening"), fs::directory_iterator()), 3);
  // The literal is wrapped in std::u16string because a braced list needs one element type.
  for (const std::u16string& name :
       {files.GetSearchProgramName(), files.GetCommandLibraryName(), files.GetCodecLibraryName(),
        files.GetSecurityPrintLibraryName(), files.GetAuthenticationLibraryName(), files.GetDeviceSearchLibraryName(),
        files.GetCommonResourceName(), std::u16string(u"tavcodec.ini")}) {
    SCOPED_TRACE(platform::WideToUtf8(name));
    const std::u16string found = files.FindUtilityFile(name);
    EXPECT_EQ(fs::path(platform::WideToUtf8(found)).parent_path(), medium_ / "Utility/Common");
    EXPECT_TRUE(fs::is_regular_file(platform::WideToUtf8(found)));
  }
  EXPECT_EQ(files.GetOptionFolder(u"ANSWERBACK"), Media("Option/Common/ANSWERBACK/"));
}

TEST_F(MediumLayoutTest, TheModelsModulesHaveTheirPackages) {
  InstallChoices choices(devices_, config_);
  MediaLookups lookups(config_, devices_, language_, os_);
  MsiLibrary msi;
  MsiProductStore store(msi);
  CInstallerModuleManager manager(config_, devices_, choices, lookups, store);
  ASSERT_EQ(manager.BuildModuleLists(nullptr, 100), S_OK);
  std::vector<int> network, local;
  for (const ModuleData& record : manager.NetworkList().Records()) network.push_back(record.Id());
  for (const ModuleData& record : manager.LocalList().Records()) local.push_back(record.Id());
  // 13 is the group of module 14 and has no package, so it is listed here but left out of the
  // package check below.
  EXPECT_EQ(network, (std::vector<int>{1, 11, 12, 13, 14}));
  EXPECT_EQ(local, std::vector<int>{6});
  for (int id : {1, 6, 11, 12, 14}) EXPECT_FALSE(manager.GetPackagePath(id).empty()) << id;
  EXPECT_EQ(manager.GetProductCode(1), rollout_testing::kGdiProductCode);
  // The driver's INF lies open beside the packages for its model names.
  EXPECT_EQ(lookups.FindInfFile(u"GDI", u"Printer", nullptr), Media("Package/Common/QX7100/GDI/Inf/qx71xp.inf"));
}

}  // namespace
}  // namespace rollout
