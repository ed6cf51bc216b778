/*
 * Runs the INF parser over one small INF written to a temporary root, and the AddReg writer
 * against the registry there. The parser tests follow a model from the manufacturer line through
 * the decorated sections to its files, monitor and registry lines, with string and directory
 * substitution on the way. The registry test then applies such lines in order and reads the values
 * back.
 */
#include "parse_inf.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/paths.h"
#include "platform/registry_key.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "register.h"

namespace {

using namespace qelpreg;

// Built so that wrong choices show. The plain and the decorated models sections list different
// models, QEL5 and QEL5.NTamd64 differ only in Extra.Reg, OLD has no section at all, and the
// Bad.Files entry names a subfolder. The Bin line is continued on the next one.
constexpr char kInf[] =
    "[Version]\r\nSignature=\"$Windows NT$\"\r\n"
    "[Manufacturer]\r\n%Mfg%=Models,NTamd64\r\n"
    "[Models]\r\n\"Old Model\"=OLD\r\n"
    "[Models.NTamd64]\r\n\"Qel Laser 5\"=QEL5,USBPRINT\\QEL5\r\n\"Qel Laser 7\"=QEL7\r\n"
    "[QEL5]\r\nCopyFiles=QEL5.Files,@qellm.dll\r\nDataSection=%Data%\r\nAddReg=QEL5.Reg\r\n"
    "LanguageMonitor=\"%LmName%,qellm.dll\"\r\n"
    "[QEL5.NTamd64]\r\nCopyFiles=QEL5.Files,@qellm.dll\r\nDataSection=%Data%\r\nAddReg=QEL5.Reg,Extra.Reg\r\n"
    "LanguageMonitor=\"%LmName%,qellm.dll\"\r\n"
    "[QEL7]\r\nCopyFiles=Bad.Files\r\nDriverFile=qel7.dll\r\n"
    "[DataSect]\r\nDriverFile=qeldrv.dll\r\nConfigFile=qelui.dll\r\nHelpFile=qel.chm\r\nDataFile=qel.gpd\r\n"
    "DefaultDataType=RAW\r\n"
    "[QEL5.Files]\r\nqeldrv.dll\r\nqelui.dll\r\nqel.gpd\r\n"
    "[DestinationDirs]\r\nDefaultDestDir=66000\r\nBad.Files=66000,sub\r\n"
    "[QEL5.Reg]\r\nHKLM,\"Software\\%Mfg%\",Fonts,0,%20%\r\nHKLM,\"Software\\%Mfg%\",Bin,1,01,0xff,\\\r\n1234\r\n"
    "[Strings]\r\nMfg=\"Qel\"\r\nData=DataSect\r\nLmName=\"Qel Monitor\"\r\n";

class ParseInfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (platform_testing::CurrentRoot() / "qel.inf").string();
    // Binary mode writes the CRLF line ends unchanged. The temporary stream closes at the end of
    // the statement, so the file is complete before a test parses it.
    std::ofstream(path_, std::ios::binary) << kInf;
  }
  std::string path_;
};

TEST_F(ParseInfTest, ModelInstallSectionAndValues) {
  CParseInf inf;
  ASSERT_TRUE(inf.ParseInf(path_, 0xA10, "qel laser 5"));  // the model in another case
  EXPECT_EQ(inf.InstallSection(), "QEL5.NTamd64");
  EXPECT_EQ(inf.GetManufacturerName(), "Qel");
  EXPECT_EQ(inf.GetDriverName(), "Qel Laser 5");
  EXPECT_EQ(inf.GetDriverFile(), "qeldrv.dll");
  EXPECT_EQ(inf.GetConfigFile(), "qelui.dll");
  EXPECT_EQ(inf.GetHelpFile(), "qel.chm");
  EXPECT_EQ(inf.GetDataFile(), "qel.gpd");
  EXPECT_EQ(inf.GetDefaultDataType(), "RAW");
  std::string name, dll;
  EXPECT_TRUE(inf.GetLanguageMonitor(name, dll));
  EXPECT_EQ(name, "Qel Monitor");
  EXPECT_EQ(dll, "qellm.dll");
  // Extra.Reg stands only in the decorated section, so its presence proves that QEL5.NTamd64 was
  // read and not QEL5.
  EXPECT_EQ(inf.GetAddReg(), (std::vector<std::string>{"QEL5.Reg", "Extra.Reg"}));
  std::string files;
  ASSERT_TRUE(inf.GetDependentFiles(files));
  using namespace std::string_literals;
  // The s suffix keeps the embedded NULs; a plain literal would be cut at the first one. The three
  // names come from the QEL5.Files section, while the @ entry adds qellm.dll directly, and an
  // empty name closes the list.
  EXPECT_EQ(files, "qeldrv.dll\0qelui.dll\0qel.gpd\0qellm.dll\0\0"s);

  const auto lines = inf.GetAddRegData("QEL5.Reg");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "HKLM,\"Software\\Qel\",Fonts,0," + (platform_testing::CurrentRoot() / "Windows" / "Fonts").string());
  // The trailing backslash and line break vanish, joining "0xff," and "1234" into one line.
  EXPECT_EQ(lines[1], "HKLM,\"Software\\Qel\",Bin,1,01,0xff,1234");
}

TEST_F(ParseInfTest, DecorationByOsCode) {
  // The install section is compared even when parsing fails: for "Qel Laser 7" it was already
  // found when the destination check refused the file, so the name remains.
  const struct {
    DWORD code;
    std::string model, install;
    bool parses;
  } cases[] = {
      {0xA10, "", "QEL5.NTamd64", true},  // empty model: the first line of the first models section
      {0x108, "", "", false},             // 9x: plain Models, whose OLD has no install section
      {0x204, "Old Model", "", false},
      {0xA10, "Qel Laser 7", "QEL7", false},  // DestinationDirs 66000,sub fails the parse
      {0xA10, "Missing", "", false},
  };
  for (const auto& c : cases) {
    CParseInf inf;
    EXPECT_EQ(inf.ParseInf(path_, c.code, c.model), c.parses) << c.code << c.model;
    EXPECT_EQ(inf.InstallSection(), c.install) << c.code << c.model;
  }
}

TEST_F(ParseInfTest, StringsAndDirectoryIds) {
  CParseInf inf;
  // Parsing comes first because %Mfg% is looked up in the INF's own Strings section; the numbers
  // stand for system folders.
  ASSERT_TRUE(inf.ParseInf(path_, 0xA10, "Qel Laser 5"));
  const std::string windows = (platform_testing::CurrentRoot() / "Windows").string();
  const std::string system = platform::KnownFolder(platform::Folder::System).string();
  const struct {
    std::string text, expected;
  } cases[] = {
      {"%10%\\x", windows + "\\x"},
      {"%25%", windows},
      {"%11%", system},
      {"%66002%", system},
      {"%20%", windows + "/Fonts"},
      {"%66000%", (platform_testing::CurrentRoot() / "spooler" / "drivers" / "x64").string()},
      {"%Mfg% and %Mfg%", "Qel and Qel"},    // every occurrence
      {"%99% %Nothing%", "%99% %Nothing%"},  // unknown names stay
      {"50%%", "50%%"},
      {"%Mfg", "%Mfg"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(inf.ParseStringsSection(c.text), c.expected) << c.text;
}

TEST_F(ParseInfTest, AddRegLines) {
  CRegister reg;
  // The rows build on each other. The first writes "x" as the default value, and the fourth, with
  // flag 2, reports success but must not replace it with "y".
  const struct {
    std::string line;
    bool done;
  } cases[] = {
      {"HKLM,Software\\Qel,,0,x", true},
      {"HKLM,Software\\Qel,Bin,1,01,0xff,1234", true},
      {"HKLM,Software\\Qel,Flags,0x00000001,0a,0B", true},  // hexadecimal flags: binary
      {"HKLM,Software\\Qel,,2,y", true},                    // exists: kept
      {"HKCU,Software\\Qel,,0,user", true},
      {"HKLM,Software\\Qel,Short,0", false},
      {"HKXX,Software\\Qel,V,0,z", false},
  };
  for (const auto& c : cases) EXPECT_EQ(reg.InstallAddReg(c.line), c.done) << c.line;
  // Closes the writer's key before the values are read back through separate handles.
  reg.Close();

  platform::RegistryKey machine;
  ASSERT_EQ(machine.Open(HKEY_LOCAL_MACHINE, u"Software\\Qel"), 0);
  std::u16string text;
  // An empty value name addresses the key's default value, and "x" here proves that the flag 2
  // line kept it.
  EXPECT_EQ(machine.ReadString(u"", text), 0);
  EXPECT_EQ(text, u"x");
  BYTE bytes[8] = {};
  DWORD type = 0, size = sizeof bytes;
  ASSERT_EQ(RegQueryValueExW(machine.Get(), u"Bin", nullptr, &type, bytes, &size), 0);
  EXPECT_EQ(type, REG_BINARY);
  // Items are hexadecimal and only the low byte is stored: 01 gives 01, 0xff gives ff, and 1234
  // gives 34.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "\x01\xff\x34");
  // The query overwrites `size` with the length it read, 3 for Bin, so the full capacity must be
  // set again before the next one.
  size = sizeof bytes;
  ASSERT_EQ(RegQueryValueExW(machine.Get(), u"Flags", nullptr, &type, bytes, &size), 0);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "\x0a\x0b");
  platform::RegistryKey user;
  // The same subkey under the other root holds "user", which shows that HKCU and HKLM lines do not
  // mix.
  ASSERT_EQ(user.Open(HKEY_CURRENT_USER, u"Software\\Qel"), 0);
  EXPECT_EQ(user.ReadString(u"", text), 0);
  EXPECT_EQ(text, u"user");
  // Flags may be decimal with a sign or hexadecimal with 0x, and bits above the low 16 must
  // survive.
  EXPECT_EQ(ParseAddRegFlags("-3"), -3);
  EXPECT_EQ(ParseAddRegFlags("0x10001"), 0x10001);
}

}  // namespace
