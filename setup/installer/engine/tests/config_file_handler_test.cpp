// The media's configuration file, read from small setting.ini files written in UTF-16LE and in
// the ANSI code page, as media makers save them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform_testing/ansi_code_page.h"
#include "platform_testing/fresh_root.h"
#include "rollout/config_file_handler.h"
#include "setting_ini.h"

namespace rollout {
namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::u16string>;

using rollout_testing::Encoding;
using rollout_testing::WriteIni;

// A complete file; cases replace or add sections. The model name is not ASCII, so a file read in
// the wrong encoding shows.
const std::u16string kLanguage = u"[Language]\nENG=0x0409 ; English\nDEU=1031\n";
// A device line is keyed by the shown name, and its value holds the section that describes the
// device and then its folder on the media. Cases that need a second device append another line
// straight after this text, while the [Device] section is still open.
const std::u16string kDevice = u"[Device]\nB\u00fcro 5=Buro5,Folder5\n";
// The device's section only names three further sections. Functions and Options are given here,
// but [Buro5Modules] is not, so each case has to write its own or the load fails.
const std::u16string kBuro5 =
    u"[Buro5]\nModules=Buro5Modules\nFunctions=Buro5Functions\nOptions=Buro5Options\n"
    u"[Buro5Functions]\nUserAuthenticate=1\nInformationServer=1\n"
    u"[Buro5Options]\nNetwork=3\nController=0x10005\n";
// The key is the system's name and the value its folder, so entry 0 is WinXP in folder XP and
// entry 1 is Win7 in folder Win7.
const std::u16string kOS = u"[OS]\nWinXP=XP\nWin7=Win7\n";
// The handler reaches these sections after the devices and the systems. Cases use that order: a
// load that fails earlier must leave Connect and the address as they were.
const std::u16string kTail =
    u"[Vendor]\nPrefix=abc\n[Setting]\nIPAddress=10.0.0.5\nConnect=1\nPortNumber=8080\n"
    u"[Feature]\nInstallStep=2\n";

// Both arguments are pasted in as raw text, so each must end with a newline, or the section header
// that follows would join its last line. The modules argument holds only the lines of
// [Buro5Modules], while the strings argument brings its own [Strings] header.
std::u16string File(const std::u16string& modules, const std::u16string& strings = u"") {
  return strings + kLanguage + kDevice + kBuro5 + u"[Buro5Modules]\n" + modules + kOS + kTail;
}

// Each TEST_P body runs once for each encoding, so an expectation here has to hold for the
// UTF-16LE file and for the ANSI one alike.
class ConfigFileTest : public ::testing::TestWithParam<Encoding> {
 protected:
  // The working folder belongs to the whole process. It is moved to the media folder because Load
  // passes a bare file name, and the old one is kept so that TearDown can put it back for the next
  // test.
  void SetUp() override {
    saved_ = fs::current_path();
    media_ = platform_testing::CurrentRoot() / "media";
    fs::create_directories(media_);
    fs::current_path(media_);
  }
  void TearDown() override { fs::current_path(saved_); }

  // A second call in one test replaces the same setting.ini before loading it, so a test can feed
  // one handler two files in turn and see what survives.
  HRESULT Load(const std::u16string& text, CConfigFileHandler& config) {
    WriteIni(media_ / "setting.ini", text, GetParam());
    return config.Load(u"setting.ini");
  }

  platform_testing::ScopedAnsiCodePage codePage_{1252};
  fs::path saved_;
  fs::path media_;
};

// Falls back to a static empty module when there is no device or no module, so a caller reads
// empty fields instead of going through a null pointer. Otherwise the result refers into the
// handler's own list and must not be used after another Load.
const CConfigFileHandler::Module& FirstModule(CConfigFileHandler& config) {
  static const CConfigFileHandler::Module none;
  const CConfigFileHandler::Device* device = config.GetDevice(0);
  return device != nullptr && !device->modules.empty() ? device->modules[0] : none;
}

TEST_P(ConfigFileTest, CompleteFileGivesEveryList) {
  CConfigFileHandler config;
  ASSERT_EQ(Load(File(u"1=drv.msi\n"), config), S_OK);
  ASSERT_EQ(config.GetLanguageCount(), 2u);
  EXPECT_EQ(config.GetLanguage(1)->code, u"DEU");
  EXPECT_EQ(config.GetLanguage(1)->langId, 1031);
  ASSERT_EQ(config.GetDeviceCount(), 1u);
  const CConfigFileHandler::Device* device = config.GetDevice(0);
  EXPECT_EQ(device->name, u"B\u00fcro 5");
  EXPECT_EQ(device->section, u"Buro5");
  EXPECT_EQ(device->folder, u"Folder5");
  EXPECT_EQ(device->userAuthenticate, 1);
  EXPECT_EQ(device->informationServer, 1);
  // [Buro5Functions] has no line for deviceSetting or ssl, so these two show the defaults, which
  // differ: 0 for the first and 1 for the second.
  EXPECT_EQ(device->deviceSetting, 0);
  EXPECT_EQ(device->ssl, 1);
  EXPECT_EQ(device->network, 3);
  // 0x10005 is 65541; without the part above 16 bits, 65541 - 65536 leaves 5.
  EXPECT_EQ(device->controller, 5);  // kept as 16 bits
  EXPECT_EQ(config.GetOSName(1), u"Win7");
  EXPECT_EQ(config.GetOSFolder(0), u"XP");
  EXPECT_EQ(GetFilePrefix(config), u"abc");
  // [Vendor] holds only Prefix here, so both names come from the built-in words.
  EXPECT_EQ(GetVendorName(config), u"Tervane");
  EXPECT_EQ(GetProductName(config), u"MF");
  EXPECT_EQ(config.GetIPAddressText(), u"10.0.0.5");
  EXPECT_EQ(config.Connect, 1);
  EXPECT_EQ(config.PortNumber, 8080);
  // -1 marks a setting that has no line in the file, which keeps it apart from a written 0.
  // Connect, PortNumber and InstallStep have lines, but Way and BackToTop do not.
  EXPECT_EQ(config.Way, -1);
  EXPECT_EQ(config.InstallStep, 2);
  EXPECT_EQ(config.BackToTop, -1);
  // Past the ends and for unknown ids: empty answers.
  EXPECT_EQ(config.GetDevice(1), nullptr);
  EXPECT_EQ(config.GetLanguage(2), nullptr);
  EXPECT_EQ(config.GetOSFolder(2), u"");
  // The second argument is the module's id, the key of its line, and not a position. The only line
  // has id 1, so id 2 is unknown on device 0, and device 1 does not exist at all.
  EXPECT_EQ(config.GetModuleFile(0, 2), u"");
  EXPECT_EQ(config.GetModuleFile(1, 1), u"");
  EXPECT_EQ(config.GetModuleStyle(0, 2), 0);
}

// The example line: key 3 with nine fields.
TEST_P(ConfigFileTest, ExampleModuleLineGivesItsRecord) {
  CConfigFileHandler config;
  // %PC% has to be expanded from [Strings] before the fields are used. The quotes around the last
  // field keep its commas inside one field; without them the line would split into more than nine.
  ASSERT_EQ(Load(File(u"3=prn.msi, 3, 0, 1, %PC%, 1, \"MODEL=A\", , \"0,HKLM,Software\\Qel,Mode,0x10001,2\"\n",
                      u"[Strings]\nPC={0A1B2C3D-0000-4000-8000-00000000000F}\n"),
                 config),
            S_OK);
  EXPECT_EQ(config.GetModuleFile(0, 3), u"prn.msi");
  // The second field is 3, binary 11, so bits 0 and 1 are set and the other fourteen are clear.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(config.GetModuleSelectionBit(0, 3, n), n < 2 ? 1 : 0) << n;
  EXPECT_EQ(config.IsModuleOptional(0, 3), 0);
  EXPECT_EQ(config.GetModuleStyle(0, 3), 1);
  EXPECT_EQ(config.GetModuleProductCode(0, 3), u"{0A1B2C3D-0000-4000-8000-00000000000F}");
  // The sixth field is 1, which sets bit 0 alone.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(config.GetModuleFlagBit(0, 3, n), n == 0 ? 1 : 0) << n;
  EXPECT_EQ(config.GetModuleExtraProperties(0, 3), u"MODEL=A");
  // The eighth field is blank between its commas, and that must give an empty list rather than a
  // list with one empty entry.
  EXPECT_TRUE(FirstModule(config).field8List.empty());
  // The vector starts with an old entry to show that the call replaces its contents instead of
  // adding to them.
  Fields actions{u"stale"};
  EXPECT_EQ(config.GetModuleSettingActions(0, 3, actions), 1u);
  EXPECT_EQ(actions, Fields{u"0,HKLM,Software\\Qel,Mode,0x10001,2"});
}

// The check runs whatever Load returned, because a failing case is mostly about what the handler
// still holds afterwards.
struct EdgeCase {
  const char* name;
  std::u16string file;
  HRESULT result;
  std::function<void(CConfigFileHandler&)> check;
};

// Cases that need a special [Language] or [Device] section build their text by hand instead of
// calling File. In the case with code 04, cutting the code out of 0x0409 would leave 0x09, so a
// result of 9 instead of 1033 would show the damage.
const EdgeCase kEdgeCases[] = {
    {"no Strings section, unknown reference kept", File(u"1=%NONE%.msi,1\n"), S_OK,
     [](CConfigFileHandler& c) { EXPECT_EQ(c.GetModuleFile(0, 1), u"%NONE%.msi"); }},
    {"hexadecimal language id with a comment", File(u"1=a.msi\n"), S_OK,
     [](CConfigFileHandler& c) {
       EXPECT_EQ(c.GetLanguage(0)->code, u"ENG");
       // The value is "0x0409 ; English". Reading stops after the digits, and 0x0409 is 4 * 256 +
       // 9 = 1033.
       EXPECT_EQ(c.GetLanguage(0)->langId, 1033);
     }},
    {"language id 0 fails, earlier languages stay",
     u"[Language]\nENG=1033\nXXX=0\nDEU=1031\n" + kDevice + kBuro5 + u"[Buro5Modules]\n1=a.msi\n" + kOS, E_FAIL,
     [](CConfigFileHandler& c) {
       // The load stops at XXX=0, so DEU on the line after it is not added although it is valid,
       // and the devices are not reached.
       ASSERT_EQ(c.GetLanguageCount(), 1u);
       EXPECT_EQ(c.GetLanguageCode(0), u"ENG");
       EXPECT_EQ(c.GetDeviceCount(), 0u);
     }},
    {"language id that is no number fails", u"[Language]\nENG=English\n" + kDevice + kOS, E_FAIL,
     [](CConfigFileHandler& c) { EXPECT_EQ(c.GetLanguageCount(), 0u); }},
    {"long code cut to 8, its value still read",
     u"[Language]\nENGLISHUS=0x409\n" + kDevice + kBuro5 + u"[Buro5Modules]\n1=a.msi\n" + kOS, S_OK,
     [](CConfigFileHandler& c) {
       // ENGLISHUS has nine characters. The stored code loses the last one, but the value is still
       // found, so it must be looked up by the full key and not by the shortened code.
       EXPECT_EQ(c.GetLanguageCode(0), u"ENGLISHU");
       EXPECT_EQ(c.GetLanguage(0)->langId, 1033);
     }},
    {"a code found inside its own value leaves the value whole",
     u"[Language]\n04=0x0409\n" + kDevice + kBuro5 + u"[Buro5Modules]\n1=a.msi\n" + kOS, S_OK,
     [](CConfigFileHandler& c) { EXPECT_EQ(c.GetLanguage(0)->langId, 1033); }},
    {"module ids from leading digits", File(u"12abc=a.msi\nabc=b.msi\n"), S_OK,
     [](CConfigFileHandler& c) {
       EXPECT_EQ(c.GetModuleFile(0, 12), u"a.msi");
       // A key without leading digits counts as id 0, so "abc" becomes module 0.
       EXPECT_EQ(c.GetModuleFile(0, 0), u"b.msi");
     }},
    {"bare .msi* preselects, .msi does not", File(u"1=drv.msi*\n2=util.msi\n"), S_OK,
     [](CConfigFileHandler& c) {
       // The star is a mark and not part of the name, so it is taken off the file name and turns
       // up as selection bit 0 instead.
       EXPECT_EQ(c.GetModuleFile(0, 1), u"drv.msi");
       EXPECT_EQ(c.GetModuleSelectionBit(0, 1, 0), 1);
       EXPECT_EQ(c.GetModuleFile(0, 2), u"util.msi");
       EXPECT_EQ(c.GetModuleSelectionBit(0, 2, 0), 0);
     }},
    {"five fields leave the rest, twelve ignore the last three",
     File(u"1=a.msi,1,1,2,PC5\n2=b.msi,1,0,0,PC,2,P,\"x;y\",\"2,PrinterName,N\",9,9,\"3,HKLM\"\n"), S_OK,
     [](CConfigFileHandler& c) {
       EXPECT_EQ(c.GetModuleProductCode(0, 1), u"PC5");
       EXPECT_EQ(c.IsModuleOptional(0, 1), 1);
       // The line ends after the product code, so its flags, properties and actions read as 0,
       // empty and none.
       EXPECT_EQ(c.GetModuleFlagBit(0, 1, 0), 0);
       EXPECT_EQ(c.GetModuleExtraProperties(0, 1), u"");
       Fields actions;
       EXPECT_EQ(c.GetModuleSettingActions(0, 1, actions), 0u);
       // Field 12 looks like an action too, but only field 9 is read for actions, so the count is
       // 1 and not 2.
       EXPECT_EQ(c.GetModuleSettingActions(0, 2, actions), 1u);
       EXPECT_EQ(actions, Fields{u"2,PrinterName,N"});
       EXPECT_EQ(c.GetModuleFlagBit(0, 2, 1), 1);
       const CConfigFileHandler::Device* device = c.GetDevice(0);
       // The index is the position in the list, so modules[1] is the line with id 2. Its field
       // "x;y" is split at the semicolon.
       EXPECT_EQ(device->modules[1].field8List, (Fields{u"x", u"y"}));
     }},
    {"decimal fields take no hexadecimal", File(u"1=a.msi,0x3,0x1,0x2,,0x1\n"), S_OK,
     [](CConfigFileHandler& c) {
       // Decimal reading of "0x3" stops at the x and gives 0, so no bit is set. Language ids
       // differ: they do accept hexadecimal.
       for (int n = 0; n < 16; ++n) EXPECT_EQ(c.GetModuleSelectionBit(0, 1, n), 0) << n;
       EXPECT_EQ(c.IsModuleOptional(0, 1), 0);
       EXPECT_EQ(c.GetModuleStyle(0, 1), 0);
       EXPECT_EQ(c.GetModuleFlagBit(0, 1, 0), 0);
     }},
    {"quoted field 9 with two lines, empty field 9 none",
     File(u"1=a.msi,1,,,,,,,\"0,HKCU,K,V,0,D;1,V,0,D\"\n2=b.msi,1,,,,,,,\n"), S_OK,
     [](CConfigFileHandler& c) {
       Fields actions;
       // The semicolon separates two actions within one quoted field, while the commas stay inside
       // each action.
       EXPECT_EQ(c.GetModuleSettingActions(0, 1, actions), 2u);
       EXPECT_EQ(actions, (Fields{u"0,HKCU,K,V,0,D", u"1,V,0,D"}));
       EXPECT_EQ(c.GetModuleSettingActions(0, 2, actions), 0u);
     }},
    {"a shorter value still lets the next reference expand",
     File(u"1=%LONGNAME%%V%.msi,1,,,%V%-%LONGNAME%\n", u"[Strings]\nLONGNAME=x\nV=2.0\n"), S_OK,
     [](CConfigFileHandler& c) {
       // The ten characters of %LONGNAME% become the single x, so %V% moves from position 10 to
       // position 1. The scan has to go on right behind the inserted value, or it would jump over
       // the second reference.
       EXPECT_EQ(c.GetModuleFile(0, 1), u"x2.0.msi");
       EXPECT_EQ(c.GetModuleProductCode(0, 1), u"2.0-x");
     }},
    {"no Options: network and controller 0",
     u"[Language]\nENG=1033\n[Device]\nM=S\n[S]\nModules=SM\nFunctions=SF\n[SM]\n1=a.msi\n[SF]\nSSL=0\n" + kOS, S_OK,
     [](CConfigFileHandler& c) {
       const CConfigFileHandler::Device* device = c.GetDevice(0);
       EXPECT_EQ(device->network, 0);
       EXPECT_EQ(device->controller, 0);
       // This 0 comes from the line SSL=0; without that line the value would be 1.
       EXPECT_EQ(device->ssl, 0);
       EXPECT_EQ(device->folder, u"");
     }},
    {"no Functions fails the load, the devices before stay",
     u"[Language]\nENG=1033\n" + kDevice.substr(0, kDevice.size()) + u"M=S\n" + kBuro5 +
         u"[Buro5Modules]\n1=a.msi\n[S]\nModules=SM\n[SM]\n1=a.msi\n" + kOS + kTail,
     E_FAIL,
     [](CConfigFileHandler& c) {
       // The first device is complete and was added before M=S turned out to have no Functions.
       // The systems and settings come after the devices, so they still have the values of a fresh
       // handler.
       ASSERT_EQ(c.GetDeviceCount(), 1u);
       EXPECT_EQ(c.GetDeviceName(0), u"B\u00fcro 5");
       EXPECT_EQ(c.GetOSName(0), u"");
       EXPECT_EQ(c.Connect, -1);
       EXPECT_EQ(c.GetIPAddressText(), u"");
     }},
    {"an empty modules section fails", u"[Language]\nENG=1033\n[Device]\nM=S\n[S]\nModules=SM\nFunctions=SF\n" + kOS,
     E_FAIL, [](CConfigFileHandler& c) { EXPECT_EQ(c.GetDeviceCount(), 0u); }},
    {"an OS line without a folder fails",
     File(u"1=a.msi\n").replace(File(u"1=a.msi\n").find(u"Win7=Win7"), 9, u"Win7="), E_FAIL,
     [](CConfigFileHandler& c) {
       // Replacing the nine characters of "Win7=Win7" leaves "Win7=" with no folder. WinXP on the
       // line before is already stored, and so is the device, but the settings after [OS] are not
       // read.
       EXPECT_EQ(c.GetOSCount(), 1u);
       EXPECT_EQ(c.GetDeviceCount(), 1u);
       EXPECT_EQ(c.Connect, -1);
     }},
    // The profile reader lists a repeated key once, with the value of its first line.
    {"a repeated key takes its first value everywhere",
     u"[Strings]\nK=first\nK=second\n[Language]\nENG=1033\nENG=1031\n" + kDevice + kBuro5 +
         u"[Buro5Modules]\n1=%K%.msi,1\n1=other.msi,1\n" + kOS,
     S_OK,
     [](CConfigFileHandler& c) {
       ASSERT_EQ(c.GetLanguageCount(), 1u);
       EXPECT_EQ(c.GetLanguage(0)->langId, 1033);
       const CConfigFileHandler::Device* device = c.GetDevice(0);
       ASSERT_EQ(device->modules.size(), 1u);
       EXPECT_EQ(device->modules[0].file, u"first.msi");
     }},
};

TEST_P(ConfigFileTest, EdgeCases) {
  // A fresh handler for each case keeps values from leaking between cases. A failed ASSERT inside
  // a check leaves only that lambda, so the remaining cases still run.
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    CConfigFileHandler config;
    EXPECT_EQ(Load(c.file, config), c.result);
    c.check(config);
  }
}

TEST_P(ConfigFileTest, LaterSectionsKeepWhatTheyHeldWhenAnEarlierOneFails) {
  CConfigFileHandler config;
  ASSERT_EQ(Load(File(u"1=a.msi\n"), config), S_OK);
  // The new language replaces the old ones, and the device list is emptied before [Missing] fails
  // it. [OS] comes later in the order, so Win10 is not read and the first file's systems and
  // settings remain.
  ASSERT_EQ(Load(u"[Language]\nFRA=1036\n[Device]\nM=Missing\n[OS]\nWin10=W10\n", config), E_FAIL);
  ASSERT_EQ(config.GetLanguageCount(), 1u);
  EXPECT_EQ(config.GetLanguageCode(0), u"FRA");
  EXPECT_EQ(config.GetDeviceCount(), 0u);
  EXPECT_EQ(config.GetOSFolder(0), u"XP");
  EXPECT_EQ(config.Connect, 1);
}

TEST_P(ConfigFileTest, BareNameIsReadInTheMediaRootNotTheWindowsFolder) {
  fs::create_directories(platform_testing::CurrentRoot() / "Windows");
  // Windows' own profile functions look for a bare file name in the Windows folder. This second
  // file has another language, JPN, so reading the wrong one would show in the first code.
  WriteIni(platform_testing::CurrentRoot() / "Windows" / "setting.ini",
           u"[Language]\nJPN=1041\n" + kDevice + kBuro5 + u"[Buro5Modules]\n1=a.msi\n" + kOS, GetParam());
  CConfigFileHandler config;
  ASSERT_EQ(Load(File(u"1=a.msi\n"), config), S_OK);
  EXPECT_EQ(config.GetLanguageCode(0), u"ENG");
  // A path with a folder is read as it stands.
  CConfigFileHandler other;
  EXPECT_EQ(
      other.Load(platform::Utf8ToWide((platform_testing::CurrentRoot() / "Windows" / "setting.ini").string()).c_str()),
      S_OK);
  EXPECT_EQ(other.GetLanguageCode(0), u"JPN");
  EXPECT_EQ(other.Load(nullptr), E_POINTER);
}

TEST_P(ConfigFileTest, VendorWordsFallBackInTheirOrder) {
  struct Case {
    std::u16string vendor;
    std::u16string prefix, vendorName, productName;
  };
  // The vendor name tries NickName, then ProductName, then the built-in word. The product name
  // tries the same two keys the other way round, which only the last case can tell apart because
  // it sets both.
  const Case cases[] = {
      {u"", u"qel", u"Tervane", u"MF"},
      {u"NickName=Nick\n", u"qel", u"Nick", u"Nick"},
      {u"ProductName=Prod\n", u"qel", u"Prod", u"Prod"},
      {u"Prefix=zz\nNickName=Nick\nProductName=Prod\n", u"zz", u"Nick", u"Prod"},
  };
  for (const Case& c : cases) {
    CConfigFileHandler config;
    ASSERT_EQ(
        Load(kLanguage + kDevice + kBuro5 + u"[Buro5Modules]\n1=a.msi\n" + kOS + u"[Vendor]\n" + c.vendor, config),
        S_OK);
    EXPECT_EQ(GetFilePrefix(config), c.prefix) << platform::WideToUtf8(c.vendor);
    EXPECT_EQ(GetVendorName(config), c.vendorName) << platform::WideToUtf8(c.vendor);
    EXPECT_EQ(GetProductName(config), c.productName) << platform::WideToUtf8(c.vendor);
  }
}

TEST(MediaRootTest, WorkingFolderWithoutTrailingSlash) {
  const fs::path saved = fs::current_path();
  fs::current_path(platform_testing::CurrentRoot());
  EXPECT_EQ(GetCurrentDirectoryPath(), platform::Utf8ToWide(fs::current_path().string()));
  // The root folder is the one path that consists of just its slash. Without it nothing is left,
  // so adding "/name" to the answer still gives a correct path.
  fs::current_path("/");
  EXPECT_EQ(GetCurrentDirectoryPath(), u"");
  fs::current_path(saved);
}

TEST(ExpandStringsTest, References) {
  CConfigFileHandler config;
  const fs::path file = platform_testing::CurrentRoot() / "strings.ini";
  WriteIni(file, u"[Strings]\nA=1\nLONG=%A%\nCase=c\n", Encoding::kUtf16);
  // The load fails, but [Strings] has been read by then, and the handler can expand references
  // from it afterwards.
  ASSERT_EQ(config.Load(platform::Utf8ToWide(file.string()).c_str()), E_FAIL);  // no [Language]
  struct Case {
    std::u16string text, expanded;
    bool replaced;
  };
  // An unknown reference is skipped as a whole, closing percent sign included. In %B%A% that
  // leaves "A%", which opens no reference, while in %B%%A% a full %A% remains and becomes 1.
  const Case cases[] = {
      {u"", u"", false},
      {u"no refs", u"no refs", false},
      {u"%A%", u"1", true},
      {u"x%A%y%A%z", u"x1y1z", true},
      {u"%LONG%", u"%A%", true},  // a value is not scanned again
      {u"%B%A%", u"%B%A%", false},
      {u"%B%%A%", u"%B%1", true},
      {u"%case%", u"%case%", false},  // keys are case-sensitive
      {u"%Case%", u"c", true},
      {u"%A", u"%A", false},
      {u"%%", u"%%", false},
  };
  for (const Case& c : cases) {
    // ExpandStrings changes its argument in place, so it works on a copy and the original stays
    // available for the failure message.
    std::u16string text = c.text;
    EXPECT_EQ(config.ExpandStrings(text), c.replaced) << platform::WideToUtf8(c.text);
    EXPECT_EQ(text, c.expanded) << platform::WideToUtf8(c.text);
  }
}

// The generated names replace the plain indexes 0 and 1 in the test names, so a failure tells at
// once which encoding it happened in.
INSTANTIATE_TEST_SUITE_P(Encodings, ConfigFileTest, ::testing::Values(Encoding::kUtf16, Encoding::kAnsi1252),
                         [](const auto& info) { return info.param == Encoding::kUtf16 ? "Utf16" : "Ansi1252"; });

}  // namespace
}  // namespace rollout
