// The installer document's start-up and its reloads for another language or model.
#include "rollout/rollout_doc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "lrc/lrc_reader.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "setting_ini.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

// A media folder: "<root>/<language code>/tavres.so" is the language's resource library.
class TestMedia : public RolloutMedia {
 public:
  explicit TestMedia(const LanguageSelection& language) : language_(language) {}
  void Build() override { ++builds; }
  std::u16string GetResourceLibraryPath() override {
    const fs::path path = platform_testing::CurrentRoot() / platform::WideToUtf8(language_.GetCode()) / "tavres.so";
    return fs::exists(path) ? platform::Utf8ToWide(path.string()) : std::u16string();
  }
  std::u16string FindUtilityFile(const std::u16string&) override { return {}; }
  std::u16string GetAuthenticationLibraryName() override { return u"tavugate.dll"; }
  std::u16string GetDeviceSearchLibraryName() override { return u"tavfhawk.dll"; }
  std::u16string GetSecurityPrintLibraryName() override { return u"tavxwire.dll"; }
  void BuildManuals(ProgressSink*, int) override {}
  std::u16string FindPackage(const std::u16string&, const std::u16string&) override { return {}; }
  std::u16string FindInfFile(const std::u16string&, const char16_t*, const char16_t*) override { return {}; }
  std::u16string GetCPUFolderName() override { return u"X64"; }
  std::u16string GetOptionFolder(const std::u16string&) override { return {}; }
  std::u16string FindFirstFileName(const std::u16string&, const std::u16string&) override { return {}; }

  int builds = 0;

 private:
  const LanguageSelection& language_;
};

class NoProducts : public ProductStore {
 public:
  DWORD GetProductState(const std::u16string&, const std::u16string&, LONG& error) override {
    error = 0;
    return 0;
  }
  std::u16string GetPackageProperty(const std::u16string&, const char16_t*) override { return {}; }
  std::u16string GetUninstallValue(const std::u16string&, const char16_t*) override { return {}; }
  bool GetInstalledComponentPaths(const std::u16string&, std::vector<std::u16string>&) override { return false; }
  void CloseDatabase() override {}
};

class RecordingDialog : public StartupDialog {
 public:
  bool IsCreated() const override { return created; }
  void Create() override { created = true; }
  void Close() override {
    created = false;
    closed = true;
  }
  int GetPosition() const override { return positions.empty() ? 0 : positions.back(); }
  void Advance(int amount) override { advanced += amount; }
  void SetPosition(int position) override { positions.push_back(position); }

  bool created = false, closed = false;
  int advanced = 0;
  std::vector<int> positions;
};

void SetSystemLanguage(const char16_t* langId) {
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Nls\\Language"), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(u"Default", langId), ERROR_SUCCESS);
}

class RolloutDocTest : public ::testing::Test {
 protected:
  std::unique_ptr<CRolloutDoc> Start(const std::u16string& languages) {
    rollout_testing::WriteIni(platform_testing::CurrentRoot() / "setting.ini",
                              u"[Language]\n" + languages +
                                  u"[Device]\nA=SA\nB=SB\n[SA]\nModules=M\nFunctions=F\n[SB]\nModules=M\n"
                                  u"Functions=F\n[M]\n1=a.msi\n[F]\nSSL=0\n[OS]\nWin7=Win7\n",
                              rollout_testing::Encoding::kUtf16);
    RolloutServices services;
    services.makeMedia = [](const CConfigFileHandler&, const DeviceSelection&, const LanguageSelection& language,
                            const OSSelection&) { return std::make_unique<TestMedia>(language); };
    services.products = &products_;
    services.makeInstaller = [](bool) { return nullptr; };
    services.startup = &dialog_;
    services.settingFile = platform::Utf8ToWide((platform_testing::CurrentRoot() / "setting.ini").string());
    return std::make_unique<CRolloutDoc>(std::move(services));
  }

  NoProducts products_;
  RecordingDialog dialog_;
};

TEST_F(RolloutDocTest, StartUpPositions) {
  const auto doc = Start(u"ENG=1033\n");
  // 60: the module lists' share of 40 after position 20.
  EXPECT_EQ(dialog_.positions, (std::vector<int>{10, 20, 60, 90, 100}));
  EXPECT_TRUE(dialog_.closed);
  EXPECT_EQ(doc->Devices().GetSelectedIndex(), 0u);
  EXPECT_EQ(doc->OS().GetOSName(), u"Win7");
  EXPECT_TRUE(doc->Options().IsEmpty());
}

TEST_F(RolloutDocTest, LanguageOfTheSystemElseEnglishElseTheFirst) {
  const struct {
    const char16_t* system;
    const char16_t* languages;
    WORD chosen;
  } cases[] = {
      {u"040C", u"DEU=1031\nFRA=1036\nENG=1033\n", 1036},
      {u"0411", u"DEU=1031\nFRA=1036\nENG=1033\n", 1033},
      {u"0411", u"DEU=1031\nFRA=1036\n", 1031},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.system));
    SetSystemLanguage(c.system);
    EXPECT_EQ(Start(c.languages)->Language().GetLangId(), c.chosen);
  }
}

TEST_F(RolloutDocTest, ModelChangeResetsChoicesLanguageChangeKeepsThem) {
  const auto doc = Start(u"ENG=1033\nFRA=1036\n");
  doc->Choices().connection = 1;
  doc->Choices().installationType = 1;
  doc->Language().SelectByLangId(1036);
  doc->ReloadForLanguage();
  EXPECT_EQ(doc->Choices().connection, 1);
  EXPECT_EQ(doc->Choices().installationType, 1);
  doc->Devices().SelectByName(u"B");
  doc->ReloadForDevice();
  EXPECT_EQ(doc->Choices().connection, 0);
  EXPECT_EQ(doc->Choices().installationType, 0);
  EXPECT_EQ(doc->Language().GetLangId(), 1036);
}

TEST_F(RolloutDocTest, LanguageWithoutLibraryFallsBackToTheProgramsResources) {
  SetSystemLanguage(u"040C");
  const fs::path french = platform_testing::CurrentRoot() / "FRA";
  fs::create_directories(french);
  fs::copy_file(platform_testing::BinaryFolder() / "rollout_language_library.so", french / "tavres.so");
  const auto doc = Start(u"ENG=1033\nFRA=1036\n");
  ASSERT_NE(doc->Resources().Module(), nullptr);
  EXPECT_EQ(CLrcReader::LoadString(40108), u"Utilitaires");
  doc->Language().SelectByLangId(1033);
  doc->ReloadForLanguage();
  EXPECT_EQ(doc->Resources().Module(), nullptr);
  EXPECT_EQ(CLrcReader::LoadString(40108), u"");
}

}  // namespace
}  // namespace rollout
