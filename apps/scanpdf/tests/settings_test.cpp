// Pagemill's settings file: defaults, the round trip through the file in the program's twin
// folder, the password's stored forms and a failed save.
#include "pagemill/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/program_store.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"

namespace {

namespace fs = std::filesystem;

// The tests write the settings file by hand or through SaveSettings, load it again and compare
// both the loaded records and the raw text. The program names the file below its own folder, but
// it is read and written at the twin path that ProgramStorePath gives. LoadSettings fills the
// object and also makes its records current, while SaveSettings writes the current records, so a
// test changes them with the Set functions before it saves. These records are shared by the whole
// process and survive from one load to the next.
struct SettingsTest : ::testing::Test {
  // Each path is built from the one before it, and members are initialised in declaration order,
  // so these three must keep their order.
  fs::path program = platform_testing::CurrentRoot() / "Apps" / "Pellan.Scan";
  fs::path file = program / "setting" / "Pagemill.ini";
  fs::path twin = platform::ProgramStorePath(file);

  // A settings file written by hand in the twin, as an earlier run or version left it.
  void WriteIni(const std::string& text) {
    // An ofstream creates no folders, so the parent is made first. Opening it truncates, so each
    // text replaces the last, and the temporary closes the file before Load reads it.
    fs::create_directories(twin.parent_path());
    std::ofstream(twin) << text;
  }
  std::string Ini() const {
    std::ifstream in(twin);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The value of `key` in `section` as the file has it.
  std::string Value(const std::string& section, const std::string& key) const {
    std::istringstream lines(Ini());
    std::string current;
    for (std::string line; std::getline(lines, line);) {
      // getline splits at the line feed only; a carriage return left at the end would spoil both
      // the values and the section names.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Drops both brackets: "[MFPInfo]" has 9 characters, and the 7 from index 1 are the name.
      if (line.starts_with('[')) current = line.substr(1, line.size() - 2);
      // The "=" belongs to the comparison, so a longer key with the same start does not match.
      // "boxIndex=7" gives "7".
      if (current == section && line.starts_with(key + "=")) return line.substr(key.size() + 1);
    }
    // Tells an absent key from one with an empty value, which gives "".
    return "(missing)";
  }
  pagemill::PagemillSettings Load() {
    pagemill::PagemillSettings settings(file);
    pagemill::LoadSettings(settings);
    return settings;
  }
};

TEST_F(SettingsTest, FirstRunReadsTheDefaults) {
  const pagemill::PagemillSettings settings = Load();
  const std::u16string desktop = platform::Utf8ToWide(platform::KnownFolder(platform::Folder::Desktop).string());
  EXPECT_EQ(settings.mfpInfo, pagemill::MFPInfo{});
  EXPECT_EQ(settings.mfpInfo.httpPortNumber, 80);
  EXPECT_EQ(settings.mfpInfo.searchPortNumber, 61000);
  EXPECT_EQ(settings.settingInfo.boxIndex, 1);
  EXPECT_EQ(settings.settingInfo.deleteFile, 1);
  EXPECT_EQ(settings.settingInfo.simpleMode, 0);
  EXPECT_EQ(settings.settingInfo.folderPath, desktop);
  EXPECT_EQ(settings.passwordInfo, pagemill::PasswordInfo{});
  EXPECT_EQ(pagemill::GetSettingInfo(), settings.settingInfo);
  // Loading alone writes nothing, neither in the twin nor beside the program.
  EXPECT_FALSE(fs::exists(twin));
  EXPECT_FALSE(fs::exists(program / "setting"));
}

TEST_F(SettingsTest, SavedRecordsReadBackAndThePasswordIsSealed) {
  pagemill::PagemillSettings settings = Load();
  pagemill::MFPInfo m;
  m.machineName = u"Scanner in room 2";
  m.ipv4Address = u"192.168.1.20";
  m.isSpecifiedIPAddress = 1;
  m.specifiedIPAddress = u"mfp.example";
  m.httpPortNumber = 8080;
  m.searchPortNumber = 65535;
  m.isNotShowDlg = 1;
  pagemill::SettingInfo s = pagemill::GetSettingInfo();
  s.machineName = u"Room 2";  // independent of the device record's name
  s.boxIndex = 7;
  s.folderPath = u"/home/user/Scans";
  s.colorFormat = 1;
  s.monoFormat = 1;
  s.deleteFile = 0;
  s.simpleMode = 1;
  // The settings object still holds what Load read; the new values reach the file only because
  // they are made current before the save.
  pagemill::SetMfpInfo(m);
  pagemill::SetSettingInfo(s);
  pagemill::SetPasswordInfo({u"0042", 1});
  ASSERT_TRUE(pagemill::SaveSettings(settings));

  struct stat info {};
  ASSERT_EQ(::stat(twin.c_str(), &info), 0);
  // The file holds the password, so only its owner may read or write it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(Value("MFPInfo", "machineName"), "Scanner in room 2");
  EXPECT_EQ(Value("MFPInfo", "httpPortNumber"), "8080");
  EXPECT_EQ(Value("SettingInfo", "machineName"), "Room 2");
  EXPECT_EQ(Value("SettingInfo", "boxIndex"), "7");
  EXPECT_EQ(Value("PasswordInfo", "savePassword"), "1");
  const std::string stored = Value("PasswordInfo", "password");
  EXPECT_TRUE(stored.starts_with("sealed:")) << stored;
  EXPECT_EQ(stored.find("0042"), std::string::npos);

  // Empties the current records, so that the values compared below can only have come from the
  // file.
  pagemill::SetMfpInfo({});
  pagemill::SetSettingInfo({});
  pagemill::SetPasswordInfo({});
  const pagemill::PagemillSettings again = Load();
  EXPECT_EQ(again.mfpInfo, m);
  EXPECT_EQ(again.settingInfo, s);
  EXPECT_EQ(again.passwordInfo, (pagemill::PasswordInfo{u"0042", 1}));
  EXPECT_EQ(pagemill::GetPasswordInfo(), again.passwordInfo);
}

TEST_F(SettingsTest, StoredPasswordForms) {
  const std::string sealed = platform::WideToUtf8(pagemill::StoredPassword(u"7"));
  std::string damaged = sealed;
  // Swaps one character for a different one whatever it was. Index 20 lies beyond the 7 characters
  // of "sealed:", so the prefix stays whole and only the data is damaged.
  damaged[20] = damaged[20] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string ini;
    std::u16string password;
  };
  // The masked form is a number, so 0012 comes back as 12, while the sealed form keeps leading
  // zeros, as 0042 shows in the test above. A value that cannot be read gives an empty password
  // and not a failed load.
  const Case cases[] = {
      // 12 ^ 0x3C5A = 15446
      {"masked 0012", "[PasswordInfo]\nsavePassword=1\npassword=15446\n", u"12"},
      {"masked with a mask of the file", "[PasswordInfo]\nsavePassword=1\nPasswordMask=0\npassword=0012\n", u"12"},
      {"masked beyond 16 bits", "[PasswordInfo]\nsavePassword=1\npassword=99999999999999999999\n", u""},
      {"sealed", "[PasswordInfo]\nsavePassword=1\npassword=" + sealed + "\n", u"7"},
      {"sealed, damaged", "[PasswordInfo]\nsavePassword=1\npassword=" + damaged + "\n", u""},
      {"neither form", "[PasswordInfo]\nsavePassword=1\npassword=12ab\n", u""},
      {"not saved", "[PasswordInfo]\nsavePassword=0\npassword=15446\n", u""},
  };
  for (const Case& c : cases) {
    WriteIni(c.ini);
    pagemill::PagemillSettings settings = Load();
    EXPECT_EQ(settings.passwordInfo.password, c.password) << c.name;
    // The next save writes the sealed form, or an empty value when the password is not saved.
    ASSERT_TRUE(pagemill::SaveSettings(settings)) << c.name;
    const std::string stored = Value("PasswordInfo", "password");
    // The loaded flag decides, not the password: with the flag set, even an empty password is
    // expected in sealed form.
    if (settings.passwordInfo.savePassword != 0)
      EXPECT_TRUE(stored.starts_with("sealed:")) << c.name;
    else
      EXPECT_EQ(stored, "") << c.name;
  }
}

TEST_F(SettingsTest, EmptyFolderKeepsTheDesktop) {
  // An empty folderPath counts as no folder at all. 65537 is 0x10001, whose low 16 bits are 1.
  WriteIni("[SettingInfo]\nfolderPath=\nboxIndex=65537\n");
  const pagemill::PagemillSettings settings = Load();
  EXPECT_EQ(settings.settingInfo.folderPath,
            platform::Utf8ToWide(platform::KnownFolder(platform::Folder::Desktop).string()));
  EXPECT_EQ(settings.settingInfo.boxIndex, 1);  // kept in 16 bits
}

TEST_F(SettingsTest, AFailedSaveShowsItsBox) {
  // A folder cannot be opened for writing even by root, so the save fails whoever runs the test.
  fs::create_directories(twin);  // a folder where the file belongs
  std::vector<platform::MessageBoxRequest> shown;
  // The hook is in place before Load, so the single box counted below also shows that loading
  // stayed silent.
  const auto previous = platform::SetMessageBoxHook([&](const platform::MessageBoxRequest& r) {
    shown.push_back(r);
    return IDOK;
  });
  pagemill::PagemillSettings settings = Load();
  EXPECT_FALSE(pagemill::SaveSettings(settings));
  // The hook refers to the local list, so it must be gone before the test returns, and an ASSERT
  // may do that early.
  platform::SetMessageBoxHook(previous);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Failed to save the file.");
  EXPECT_EQ(shown[0].caption, u"Save");
  EXPECT_EQ(shown[0].type, MB_ICONERROR);
  EXPECT_EQ(shown[0].owner, nullptr);
}

}  // namespace
