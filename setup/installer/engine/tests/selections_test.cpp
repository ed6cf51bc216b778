// The model, language and OS selections over a loaded setting.ini.
#include <gtest/gtest.h>

#include <string>

#include "rollout/selections.h"
#include "setting_ini.h"

namespace rollout {
namespace {

// ENG and ENGB share one language id, and only Alpha names a folder of its own. Gamma's module ids
// 4, 7 and 9 differ from their positions 0, 1 and 2, so a mix-up of id and position shows. Only
// module 4 carries a product code, extra properties and an action line.
const std::u16string kMedia =
    u"[Language]\nDEU=1031\nENG=1033\nENGB=1033\n"
    u"[Device]\nAlpha=SA,FolderA\nbeta=SB\nGamma=SC\n"
    u"[SA]\nModules=MA\nFunctions=F\n[SB]\nModules=MB\nFunctions=F\n[SC]\nModules=MC\nFunctions=F\n[F]\nSSL=1\n"
    u"[MA]\n1=a.msi\n"
    u"[MB]\n1=b.msi\n"
    u"[MC]\n4=drv.msi,1,0,0,{PC4},0,P=4,,\"0,HKCU,K,V,0,1\"\n7=opt.msi,1,1\n9=util.msi,1,2\n"
    u"[OS]\nWinXP=XP\nWin7=Seven\n";

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(rollout_testing::LoadIni(kMedia, config_), S_OK); }
  CConfigFileHandler config_;
};

// A model name that two [Device] lines share is listed once by the profile reader, so the last
// match is the only one.
TEST_F(SelectionTest, SelectByNameComparesWithoutCase) {
  DeviceSelection devices(config_);
  EXPECT_EQ(devices.GetSelectedIndex(), 0u);
  const struct {
    const char16_t* name;
    std::size_t selected;
  } steps[] = {{u"GAMMA", 2}, {u"beta", 1}, {nullptr, 1}, {u"delta", 1}, {u"Alph", 1}, {u"alpha", 0}};
  for (const auto& step : steps) {
    devices.SelectByName(step.name);
    EXPECT_EQ(devices.GetSelectedIndex(), step.selected) << (step.name ? platform::WideToUtf8(step.name) : "null");
  }
  devices.SelectByName(u"gamma");
  EXPECT_EQ(devices.GetSelectedKey(), u"Gamma");
  // The folder named on the line, else the section.
  EXPECT_EQ(devices.GetDeviceFolderAt(0), u"FolderA");
  EXPECT_EQ(devices.GetDeviceFolderAt(1), u"SB");
  EXPECT_EQ(devices.GetSelectedFolder(), u"SC");
  // There are three models, so index 3 is the first past the end and gives an empty key.
  EXPECT_EQ(devices.GetDeviceKey(3), u"");
}

TEST_F(SelectionTest, ModuleQuestionsReadTheSelectedDevice) {
  DeviceSelection devices(config_);
  EXPECT_EQ(devices.GetModuleIdAt(0), 1);
  // Alpha's section has one module; -1 marks the end of the list.
  EXPECT_EQ(devices.GetModuleIdAt(1), -1);
  EXPECT_EQ(devices.CountOptionalModules(), 0);
  EXPECT_FALSE(devices.HasSettingActions(1));

  devices.SelectByName(u"Gamma");
  EXPECT_EQ(devices.GetModuleIdAt(0), 4);
  EXPECT_EQ(devices.GetModuleIdAt(2), 9);
  EXPECT_EQ(devices.GetModuleIdAt(3), -1);
  EXPECT_EQ(devices.GetModuleFileAt(0), u"drv.msi");
  EXPECT_EQ(devices.GetModuleFileAt(1), u"opt.msi");
  EXPECT_EQ(devices.GetModuleFileAt(3), u"");
  // Product code and extra properties are looked up by module id, whereas GetModuleFileAt takes a
  // position. No module has id 5, so the answer is empty.
  EXPECT_EQ(devices.GetModuleProductCode(4), u"{PC4}");
  EXPECT_EQ(devices.GetModuleExtraProperties(4), u"P=4");
  EXPECT_EQ(devices.GetModuleProductCode(5), u"");
  // Modules 7 and 9 have 1 and 2 in the third field of their lines and are counted; module 4 has 0
  // there.
  EXPECT_EQ(devices.CountOptionalModules(), 2);
  EXPECT_TRUE(devices.HasSettingActions(4));
  EXPECT_FALSE(devices.HasSettingActions(7));
}

TEST_F(SelectionTest, LanguageSelection) {
  LanguageSelection language(config_);
  // English is chosen at construction although DEU is the first line.
  EXPECT_EQ(language.GetLangId(), 1033);
  EXPECT_EQ(language.GetCode(), u"ENG");
  EXPECT_EQ(language.GetCodeForLangId(1033), u"ENG");  // the first of two lines
  EXPECT_EQ(language.GetCodeForLangId(1041), u"");

  language.SelectByLangId(1031);
  EXPECT_EQ(language.GetCode(), u"DEU");
  language.SelectByLangId(1041);  // not listed: kept
  EXPECT_EQ(language.GetLangId(), 1031);
  EXPECT_EQ(language.GetCode(), u"DEU");
  language.Reset();
  EXPECT_EQ(language.GetLangId(), 1033);
  EXPECT_EQ(language.GetCode(), u"ENG");
}

TEST(LanguageResetTest, WithoutEnglishTheFirstLineElseNothing) {
  CConfigFileHandler config;
  // The load fails for want of models, yet the language lines stay readable: nothing is selected
  // at construction, and Reset then finds FRA.
  EXPECT_EQ(rollout_testing::LoadIni(u"[Language]\nFRA=1036\nDEU=1031\n", config), E_FAIL);  // no devices
  LanguageSelection language(config);
  EXPECT_EQ(language.GetCode(), u"");
  language.Reset();
  EXPECT_EQ(language.GetLangId(), 1036);
  EXPECT_EQ(language.GetCode(), u"FRA");

  CConfigFileHandler empty;
  LanguageSelection none(empty);
  none.Reset();
  // With no language line at all Reset has nothing to fall back on, which leaves id 0 and an empty
  // code.
  EXPECT_EQ(none.GetLangId(), 0);
  EXPECT_EQ(none.GetCode(), u"");
}

TEST_F(SelectionTest, OSSelectionReadsItsLine) {
  OSSelection os(config_);
  EXPECT_EQ(os.GetOSFolder(), u"XP");
  os.SetIndex(1);
  EXPECT_EQ(os.GetOSName(), u"Win7");
  EXPECT_EQ(os.GetOSFolder(), u"Seven");
  // Only indexes 0 and 1 have an [OS] line; an index past them is accepted and reads as an empty
  // folder.
  os.SetIndex(2);
  EXPECT_EQ(os.GetOSFolder(), u"");
}

}  // namespace
}  // namespace rollout
