// The installer document's start-up and its reloads for another language or model.
#include "rollout/rollout_doc.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lrc/lrc_reader.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "rollout/installer.h"
#include "rollout/media_lookups.h"
#include "rollout/msi_product_store.h"
#include "rollout_medium/medium.h"
#include "setting_ini.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;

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

// The document on a copy of the test medium, its setting.ini's languages and models replaced
// where a test needs others.
class RolloutDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    medium_ = rollout_testing::CopyMedium();
    old_ = fs::current_path();
    fs::current_path(medium_);
  }
  void TearDown() override { fs::current_path(old_); }

  // The medium's own setting.ini when `languages` is empty; else one with these languages and
  // the models A and B, both of the medium's model folder.
  std::unique_ptr<CRolloutDoc> Start(const std::u16string& languages = {}) {
    if (!languages.empty())
      rollout_testing::WriteIni(medium_ / "setting.ini",
                                u"[Language]\n" + languages +
                                    u"[Device]\nA=SA,QX7100\nB=SB,QX7100\n[SA]\nModules=M\nFunctions=F\n[SB]\n"
                                    u"Modules=M\nFunctions=F\n[M]\n1=gdi.msi\n[F]\nSSL=0\n[OS]\nVISTA=VISTA\n"
                                    u"[Vendor]\nPrefix=tav\n",
                                rollout_testing::Encoding::kUtf16);
    RolloutServices services;
    services.makeMedia = [](const CConfigFileHandler& config, const DeviceSelection& devices,
                            const LanguageSelection& language, const OSSelection& os) {
      return std::make_unique<MediaLookups>(config, devices, language, os);
    };
    services.products = &store_;
    services.makeInstaller = MakeOptionInstaller;
    services.startup = &dialog_;
    return std::make_unique<CRolloutDoc>(std::move(services));
  }

  fs::path medium_, old_;
  MsiLibrary msi_;
  MsiProductStore store_{msi_};
  RecordingDialog dialog_;
};

TEST_F(RolloutDocTest, StartUpPositions) {
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""}));
  const auto doc = Start();
  // 60: the module lists' share of 40 after position 20; 75: the end of the manual list's share of
  // 15, its steps between.
  ASSERT_GE(dialog_.positions.size(), 6u);
  EXPECT_EQ(std::vector<int>(dialog_.positions.begin(), dialog_.positions.begin() + 3), (std::vector<int>{10, 20, 60}));
  EXPECT_EQ(std::vector<int>(dialog_.positions.end() - 3, dialog_.positions.end()), (std::vector<int>{75, 90, 100}));
  EXPECT_TRUE(dialog_.closed);
  EXPECT_EQ(doc->Devices().GetSelectedKey(), u"QX7100");
  EXPECT_EQ(doc->Modules().NetworkList().GetIdAt(0), 1);
  EXPECT_FALSE(doc->Options().IsEmpty());
}

TEST_F(RolloutDocTest, LanguageOfTheSystemElseEnglishElseTheFirst) {
  const struct {
    const char16_t* system;
    const char16_t* languages;
    WORD chosen;
  } cases[] = {
      {u"040C", u"DE=1031\nFR=1036\nEN=1033\n", 1036},
      {u"0411", u"DE=1031\nFR=1036\nEN=1033\n", 1033},
      {u"0411", u"DE=1031\nFR=1036\n", 1031},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.system));
    SetSystemLanguage(c.system);
    EXPECT_EQ(Start(c.languages)->Language().GetLangId(), c.chosen);
  }
}

TEST_F(RolloutDocTest, ModelChangeResetsChoicesLanguageChangeKeepsThem) {
  const auto doc = Start(u"EN=1033\nFR=1036\n");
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

// The medium's French library with its .lrc, then German, which has none: neither the library's
// texts nor its .lrc file's stay; then English with its own.
TEST_F(RolloutDocTest, LanguageWithoutLibraryFallsBackToTheProgramsResources) {
  SetSystemLanguage(u"040C");
  const auto doc = Start(u"EN=1033\nFR=1036\nDE=1031\n");
  ASSERT_NE(doc->Resources().Module(), nullptr);
  EXPECT_EQ(CLrcReader::LoadString(40108), u"Utilitaires");
  EXPECT_EQ(CLrcReader::LoadString(50000), u"Installation du QX7100");
  doc->Language().SelectByLangId(1031);
  doc->ReloadForLanguage();
  EXPECT_EQ(doc->Resources().Module(), nullptr);
  EXPECT_EQ(CLrcReader::LoadString(40108), u"");
  EXPECT_EQ(CLrcReader::LoadString(50000), u"");
  doc->Language().SelectByLangId(1033);
  doc->ReloadForLanguage();
  EXPECT_EQ(CLrcReader::LoadString(50000), u"QX7100 Setup");
}

}  // namespace
}  // namespace rollout
