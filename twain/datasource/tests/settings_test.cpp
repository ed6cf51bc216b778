// The settings file and the registry values of the data source library, linked as the network
// source. The test program's own `.msf` is written once, the same for every test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "findhawk_testing/findhawk_testing.h"
#include "module_settings_file.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "twain_datasource/module_settings.h"
#include "twain_datasource/network_settings.h"

namespace tavds {
namespace {

// Both paths contain the RegKey of the settings file below; change them together.
constexpr LPCWSTR kCommonKey = u"SOFTWARE\\Tervane\\TestScanner\\Common";
constexpr LPCWSTR kNetworkKey = u"SOFTWARE\\Tervane\\TestScanner\\TWAIN\\Network";

// The entries beyond the name and key serve single tests: Number is read back as an integer, and
// Color=0 decides one of the load rules.
[[maybe_unused]] ::testing::Environment* const g_settings =
    ::testing::AddGlobalTestEnvironment(new twain_testing::ModuleSettingsFile(
        "[TWAIN]\nDriverName=Test Scanner\nRegKey=TestScanner\nColor=0\nNumber=42\n"));

// Creates the key when it is missing, so a test can write a value before the library has stored
// anything. The check is not fatal because GoogleTest's fatal assertions cannot be used in a
// function that returns a value.
platform::RegistryKey Key(LPCWSTR path) {
  platform::RegistryKey key;
  EXPECT_EQ(key.Create(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
  return key;
}

TEST(ModuleSettings, ReadsTheFileBesideTheModule) {
  EXPECT_EQ(ModuleSettingsPath().filename(), "twain_scanbox_tests.msf");
  EXPECT_EQ(DriverName(), "Test Scanner");
  EXPECT_EQ(ReadSettingInt("Number", 7), 42);
  EXPECT_EQ(ReadSettingInt("Missing", 7), 7);
  EXPECT_EQ(ReadSettingText("Missing", "fallback"), "fallback");
  EXPECT_EQ(ProductRegistryPath("A\\%s\\B"), std::u16string(u"A\\TestScanner\\B"));
}

TEST(BoxBrowserSettingsStore, DefaultsWithoutAStoredRecord) {
  EXPECT_EQ(LoadBoxBrowserSettings().values, DefaultBoxBrowserSettings().values);
  // Four values make 16 bytes where a full record has nine, 36 bytes. The short record is dropped
  // as a whole, so not even its first four values are used.
  const DWORD shortRecord[4] = {1025, 1020, 1089, 2};
  Key(kNetworkKey).WriteValue(u"SB Mode", REG_BINARY, shortRecord, sizeof shortRecord);
  EXPECT_EQ(LoadBoxBrowserSettings().values, DefaultBoxBrowserSettings().values);
}

TEST(BoxBrowserSettingsStore, LoadRulesReplaceWhatTheBrowserCannotShow) {
  struct Case {
    std::array<DWORD, 9> stored;
    std::array<DWORD, 9> loaded;
  };
  // Each value is judged by itself. The first record comes back untouched. In the second, 1030,
  // 1018, 1087 and the 5 are replaced by 1024, 1019, 1088 and 0, while the values between them
  // stay as stored.
  const Case cases[] = {
      {{1027, 1021, 1090, 2, 1, 1, 1, 1, 3}, {1027, 1021, 1090, 2, 1, 1, 1, 1, 3}},
      {{1030, 1018, 1087, 2, 1, 1, 1, 5, 3}, {1024, 1019, 1088, 2, 1, 1, 1, 0, 3}},
      {{1023, 1022, 1091, 0, 0, 0, 0, 0, 0}, {1024, 1019, 1088, 0, 0, 0, 0, 0, 0}},  // colour without "Color"
  };
  for (const Case& each : cases) {
    ASSERT_TRUE(SaveBoxBrowserSettings(BoxBrowserSettings{each.stored}));
    EXPECT_EQ(LoadBoxBrowserSettings().values, each.loaded);
  }
  // The last record saved above is still in the registry, yet this call must answer the defaults.
  EXPECT_EQ(DefaultAndLoadBoxBrowserSettings().values, DefaultBoxBrowserSettings().values);
}

TEST(NetworkSettings, StoredAddressAndPort) {
  Key(kCommonKey).WriteString(u"Server Address", u"scanner.local");
  Key(kCommonKey).WriteDword(u"HTTPPort", 8080);
  EXPECT_EQ(GetServerAddress(), "scanner.local");
  EXPECT_EQ(GetHttpPort(), 8080u);
  // Ports 1 and 65535 are the ends of the accepted range and are kept; 0 and 65536 lie just
  // outside it and are stored as 80.
  for (const auto& [port, stored] : {std::pair<DWORD, DWORD>{0, 80}, {65536, 80}, {65535, 65535}, {1, 1}}) {
    SetHttpPort(port);
    DWORD value = 0;
    // Read straight from the registry, because GetHttpPort has a fallback of its own and could
    // cover up a wrong stored value.
    Key(kCommonKey).ReadDword(u"HTTPPort", value);
    EXPECT_EQ(value, stored) << port;
  }
}

TEST(NetworkSettings, FallsBackToTheSearchesStoredChoiceAndKeepsIt) {
  // Checked before the search result is written: with neither source of settings the address is
  // empty and the port 80.
  EXPECT_EQ(GetServerAddress(), "");
  EXPECT_EQ(GetHttpPort(), 80u);
  findhawk_testing::WriteIni("[Address0]\nStatus=3\nIPv4=10.0.0.7\nHTTP=8081\nHTTPS=443\n");
  EXPECT_EQ(GetServerAddress(), "10.0.0.7");
  EXPECT_EQ(GetHttpPort(), 8081u);
  std::u16string stored;
  Key(kCommonKey).ReadString(u"Server Address", stored);
  EXPECT_EQ(stored, u"10.0.0.7");
  // A stored 0 counts as no port, so the search's 8081 is used again although the address is by
  // now in the registry.
  Key(kCommonKey).WriteDword(u"HTTPPort", 0);
  EXPECT_EQ(GetHttpPort(), 8081u);
}

}  // namespace
}  // namespace tavds
