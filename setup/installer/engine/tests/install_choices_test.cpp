// The user's installation choices with their defaults from setting.ini and the selected model.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/version.h"
#include "rollout/install_choices.h"
#include "setting_ini.h"

namespace rollout {
namespace {

// The low bits tell the two Windows 98 editions apart, 0x104 and 0x108, and adding 0x400 turns the
// NT 4 workstation code 0x202 into the server code 0x602.
constexpr OSCode kWindows7x64{0xA10, 2};
constexpr OSCode kWindows98{0x104, 1};
constexpr OSCode kWindows98SE{0x108, 1};
constexpr OSCode kNT4Workstation{0x202, 1};
constexpr OSCode kNT4Server{0x602, 1};

// A media with one model of these functions and options, and these [Setting] and [Vendor] lines.
std::u16string Media(const std::u16string& functions, const std::u16string& options, const std::u16string& setting,
                     const std::u16string& vendor = u"") {
  // The functions, options and setting texts are pasted directly in front of the next section
  // header, so each must be empty or end in a newline.
  return u"[Language]\nENG=1033\n[Device]\nModel=S\n[S]\nModules=M\nFunctions=F\nOptions=O\n[M]\n1=a.msi\n"
         u"[F]\n" +
         functions + u"[O]\n" + options + u"[OS]\nWin7=Win7\n[Setting]\n" + setting + u"[Vendor]\n" + vendor;
}

// The document's order at its start: defaults, reset, [Setting], normalized.
struct Built {
  // The two optionals can only be built once config is loaded. Members are destroyed in reverse
  // order, so choices goes before the devices and the configuration it was built from.
  CConfigFileHandler config;
  std::optional<DeviceSelection> devices;
  std::optional<InstallChoices> choices;
};

// ASSERT_EQ needs a function that returns void, so the result is filled in through the parameter.
void Build(Built& built, const std::u16string& media, const OSCode& os) {
  ASSERT_EQ(rollout_testing::LoadIni(media, built.config), S_OK);
  built.devices.emplace(built.config);
  built.choices.emplace(*built.devices, built.config);
  // Set before LoadDefaults so that a model with an information server and no ShortcutToPrinter
  // line ends with a shortcut of 1.
  built.choices->defaultPrinterShortcut = 1;
  built.choices->LoadDefaults();
  built.choices->Reset();
  built.choices->ApplySetting();
  // Comes last because it corrects what [Setting] brought in: Connect=0 on Windows 98 becomes 1.
  built.choices->Normalize(os);
}

// What happens to an unusable value depends on the field. Connect=5 and Way=3 fall back to 0,
// while a port is cut to 16 bits, 65617 - 65536 = 81, and a port of 0 becomes 1. Installed options
// are masked by what the model offers: 31 with 0x02 and 0x04 on offer gives 6. A shortcut value of
// 5 is stored as 1, and without an information server it is 0.
TEST(InstallChoicesTest, EdgeCases) {
  const struct {
    const char* name;
    std::u16string media;
    OSCode os;
    std::function<void(const InstallChoices&)> check;
  } cases[] = {
      {"Connect 0 on Windows 98: network", Media(u"", u"", u"Connect=0\n"), kWindows98,
       [](const InstallChoices& c) { EXPECT_EQ(c.connection, 1); }},
      {"Connect 0 on Windows 98 SE: local", Media(u"", u"", u"Connect=0\n"), kWindows98SE,
       [](const InstallChoices& c) { EXPECT_EQ(c.connection, 0); }},
      {"NT 4 workstation: network", Media(u"", u"", u""), kNT4Workstation,
       [](const InstallChoices& c) { EXPECT_EQ(c.connection, 1); }},
      {"NT 4 server: local", Media(u"", u"", u""), kNT4Server,
       [](const InstallChoices& c) { EXPECT_EQ(c.connection, 0); }},
      {"connection and type out of range", Media(u"", u"", u"Connect=5\nWay=3\n"), kWindows7x64,
       [](const InstallChoices& c) {
         EXPECT_EQ(c.connection, 0);
         EXPECT_EQ(c.installationType, 0);
       }},
      {"network and custom taken", Media(u"", u"", u"Connect=1\nWay=1\n"), kWindows7x64,
       [](const InstallChoices& c) {
         EXPECT_EQ(c.connection, 1);
         EXPECT_EQ(c.installationType, 1);
       }},
      {"PortNumber 0 gives 1", Media(u"", u"", u"PortNumber=0\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.httpPort, 1); }},
      {"PortNumber above 65535 keeps its low 16 bits", Media(u"", u"", u"PortNumber=65617\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.httpPort, 81); }},
      {"no PortNumber: 80", Media(u"", u"", u""), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.httpPort, 80); }},
      {"InstalledOption 31 on a model offering 0x02 and 0x04",
       Media(u"InformationServer=0\n", u"Network=2\nController=1\n", u"InstalledOption=31\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.installedOptions, 6); }},
      {"InstalledOption 31 on a model offering all",
       Media(u"InformationServer=1\n", u"Network=3\nController=7\n", u"InstalledOption=0x3F\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.installedOptions, 0x3F); }},
      {"option 1 needs the information server too", Media(u"", u"Network=1\n", u"InstalledOption=1\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.installedOptions, 0); }},
      {"no information server: no shortcut", Media(u"", u"", u"ShortcutToPrinter=1\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.printerShortcut, 0); }},
      {"an information server keeps the shortcut", Media(u"InformationServer=1\n", u"", u"ShortcutToPrinter=5\n"),
       kWindows7x64, [](const InstallChoices& c) { EXPECT_EQ(c.printerShortcut, 1); }},
      {"an information server keeps the default shortcut", Media(u"InformationServer=1\n", u"", u""), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.printerShortcut, 1); }},
      {"the address from IPAddress", Media(u"", u"", u"IPAddress=10.1.2.3\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.deviceAddress.Format(), u"10.1.2.3"); }},
      {"no IPAddress keeps the start address", Media(u"", u"", u"IPAddress=\n"), kWindows7x64,
       [](const InstallChoices& c) { EXPECT_EQ(c.deviceAddress.Format(), u"192.168.1.10"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Built built;
    Build(built, c.media, c.os);
    c.check(*built.choices);
  }
}

TEST(InstallChoicesTest, DefaultFoldersFromTheProgramFilesFolderAndTheVendorWords) {
  const std::u16string programFiles =
      platform::Utf8ToWide(platform::KnownFolder(platform::Folder::ProgramFiles).string());
  Built plain;
  Build(plain, Media(u"", u"", u""), kWindows7x64);
  // Without vendor words the folders use Tervane and MF; NickName and ProductName replace those
  // two parts below, and the program folder takes NickName alone.
  EXPECT_EQ(plain.choices->GetInstallFolder(), programFiles + u"/Tervane/MF");
  EXPECT_EQ(plain.choices->GetLocalInstallFolder(), programFiles + u"/Tervane/MF");
  EXPECT_EQ(plain.choices->GetProgramFolder(), u"Tervane");

  Built named;
  Build(named, Media(u"", u"", u"", u"NickName=Pellan\nProductName=Office Box\n"), kWindows7x64);
  EXPECT_EQ(named.choices->GetInstallFolder(), programFiles + u"/Pellan/Office Box");
  EXPECT_EQ(named.choices->GetProgramFolder(), u"Pellan");

  // Emptied folders go back to their defaults; a null text changes nothing.
  InstallChoices& choices = *named.choices;
  choices.SetProgramFolder(u"");
  choices.SetNetworkInstallFolder(u"/opt/x");
  choices.SetLocalInstallFolder(nullptr);
  EXPECT_EQ(choices.GetInstallFolder(), u"/opt/x");
  // The emptied program folder becomes Pellan again, from NickName, while /opt/x is kept because
  // it is not empty.
  choices.Normalize(kWindows7x64);
  EXPECT_EQ(choices.GetProgramFolder(), u"Pellan");
  EXPECT_EQ(choices.GetInstallFolder(), u"/opt/x");
  EXPECT_EQ(choices.GetLocalInstallFolder(), programFiles + u"/Pellan/Office Box");
}

TEST(InstallChoicesTest, UpdateModeGroupsAndNewPrinters) {
  Built built;
  Build(built, Media(u"", u"", u""), kWindows7x64);
  InstallChoices& choices = *built.choices;
  // Different values show which one is read: with the local connection the result is 2, and once
  // connection is 1 it is the network value, 1.
  choices.networkAddOrUpdate = 1;
  choices.localAddOrUpdate = 2;
  EXPECT_EQ(choices.IsUpdateMode(), 2);
  choices.connection = 1;
  EXPECT_EQ(choices.IsUpdateMode(), 1);

  // Changes list 2 only: its group 2 is open, while list 1 still has group 1 open, which is also
  // the answer for the unknown list 7.
  choices.groupState2 = 2;
  EXPECT_TRUE(choices.IsGroupOpen(1, 1));
  EXPECT_FALSE(choices.IsGroupOpen(1, 2));
  EXPECT_TRUE(choices.IsGroupOpen(2, 2));
  EXPECT_TRUE(choices.IsGroupOpen(7, 1));  // any other list reads list 1

  // The two lists are separate, and an index past the end gives an empty text: fax index 1 is
  // empty although printer index 1 holds P2.
  choices.SetNewPrinterNames({u"P1", u"P2"});
  choices.SetNewFaxPrinterNames({u"F1"});
  EXPECT_EQ(choices.GetNewPrinterName(1), u"P2");
  EXPECT_EQ(choices.GetNewPrinterName(2), u"");
  EXPECT_EQ(choices.GetNewFaxPrinterName(0), u"F1");
  EXPECT_EQ(choices.GetNewFaxPrinterName(1), u"");
}

TEST(InstallChoicesTest, TheRunningSystemComesFromTheVersionService) {
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1998, 0, u""}));
  Built built;
  // Build normalizes with an explicit Windows 7 code, so the version set above is meant for the
  // later Normalize call without an argument.
  Build(built, Media(u"", u"", u"Connect=0\n"), kWindows7x64);
  built.choices->connection = 0;
  built.choices->Normalize();
  EXPECT_EQ(built.choices->connection, 1);  // Windows 98 (first edition) has no USB installation

  // Both editions report 4.10; the build number, 1998 or 2222, is what tells them apart.
  ASSERT_TRUE(platform::SetVersionInfo({VER_PLATFORM_WIN32_WINDOWS, 4, 10, 2222, 0, u""}));
  // The first Normalize left 1 here, so 0 must be set again for the second to have a local choice
  // to keep.
  built.choices->connection = 0;
  built.choices->Normalize();
  EXPECT_EQ(built.choices->connection, 0);
}

// 0xA02 is 0x202 with 0x800 added and gets the same answer, while 0x602 adds 0x400 instead and is
// supported. The second member is 1 throughout, so only the code varies.
TEST(InstallChoicesTest, IsUsbUnsupportedOSIgnoresThe64BitBit) {
  const struct {
    DWORD code;
    bool unsupported;
  } cases[] = {{0x101, true},  {0x102, false}, {0x104, true},  {0x108, false}, {0x110, false},
               {0x202, true},  {0xA02, true},  {0x602, false}, {0x204, false}, {0x208, false},
               {0xA08, false}, {0x210, false}, {0xE10, false}};
  for (const auto& c : cases) EXPECT_EQ(IsUsbUnsupportedOS({c.code, 1}), c.unsupported) << std::hex << c.code;
}

}  // namespace
}  // namespace rollout
