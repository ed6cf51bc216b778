// Setting action lines run on the platform's registry and its spooler's queues, from module lines
// of a setting.ini; expectations are the bytes the registry and the spooler hold afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_ports.h"
#include "rollout/selections.h"
#include "rollout/setting_actions.h"
#include "setting_ini.h"

namespace rollout {
namespace {

using Bytes = std::vector<BYTE>;
using Fields = std::vector<std::u16string>;

// The stored type with the raw bytes, so that comparisons include string terminators and byte
// order.
struct Value {
  DWORD type;
  Bytes bytes;
};

// The value as the registry holds it; nothing when the key or the value is missing.
std::optional<Value> ReadValue(HKEY root, const std::u16string& subkey, const std::u16string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  Value value{};
  DWORD size = 0;
  // The first query has no buffer and yields the type and the size; the second, below, fills a
  // buffer of that size. The key is closed before the status is looked at, so a failure does not
  // leak the handle.
  LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &size);
  if (status == ERROR_SUCCESS) {
    value.bytes.resize(size);
    status = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.bytes.data(), &size);
  }
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

// Tells a key that was created without its value from a key that was never made; ReadValue answers
// both with nothing.
bool KeyExists(HKEY root, const std::u16string& subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The names come in the spooler's order, and the tests compare the whole list. SetUp adds Queue
// before Office, yet the expected lists start with Office, so an expectation has to follow the
// order by name and not the order of adding.
std::vector<std::u16string> PrinterNames() {
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned);
  Bytes buffer(needed);
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));
  std::vector<std::u16string> names;
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD index = 0; index < returned; ++index) names.emplace_back(printers[index].pPrinterName);
  return names;
}

std::optional<Value> ReadPrinterData(const std::u16string& printer, const std::u16string& name) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return std::nullopt;
  Value value{};
  // The buffer is fixed at 64 bytes, enough for the short values used here. A longer value makes
  // the call fail and reads as missing.
  value.bytes.resize(64);
  DWORD needed = 0;
  const DWORD status = GetPrinterDataW(handle, name.c_str(), &value.type, value.bytes.data(), 64, &needed);
  ClosePrinter(handle);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // Cuts the buffer down to the bytes the value really has; otherwise the padding would take part
  // in comparisons.
  value.bytes.resize(needed);
  return value;
}

const std::u16string kKey = u"Software\\QelTest";

// A media whose one model has a module line for each list of action lines (";" between lines),
// ids from 1 in order.
class SettingActionTest : public ::testing::Test {
 protected:
  // The driver has to be there before a queue can name it. The registry key is made in advance
  // because the flag 0x20 behaves differently on a key that exists already.
  void SetUp() override {
    ASSERT_TRUE(platform_testing::AddPrinterDriver(u"Test Driver"));
    for (const char16_t* name : {u"Queue", u"Office"}) AddQueue(name);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  static void AddQueue(const std::u16string& name) {
    HANDLE queue = platform_testing::AddPrintQueue(name, u"FILE:", u"Test Driver");
    ASSERT_NE(queue, nullptr) << platform::WideToUtf8(name);
    ClosePrinter(queue);
  }

  // Loads a media with these modules' action lists and answers the selection of its model.
  DeviceSelection& Media(const std::vector<std::u16string>& actionLists) {
    std::u16string modules;
    for (std::size_t index = 0; index < actionLists.size(); ++index)
      modules +=
          platform::Utf8ToWide(std::to_string(index + 1)) + u"=drv.msi,1,,,,,,,\"" + actionLists[index] + u"\"\n";
    EXPECT_EQ(rollout_testing::LoadIni(u"[Language]\nENG=1033\n[Device]\nModel=S\n[S]\nModules=M\nFunctions=F\n"
                                       u"[F]\nSSL=1\n[OS]\nWin7=Win7\n[M]\n" +
                                           modules,
                                       config_),
              S_OK);
    // The selection is built only after the load it reads from. Another call of Media replaces it,
    // so the reference returned earlier must not be used after that.
    selection_.emplace(config_);
    return *selection_;
  }

  // Declared before selection_, which is built on it, so that it is destroyed after it.
  CConfigFileHandler config_;
  std::optional<DeviceSelection> selection_;
};

// Runs of commas count as one separator, so ",0,,HKCU,," gives just 0 and HKCU. A field of blanks
// is no such run: it stays as an empty field and keeps the later fields in their places. Blanks
// and quotes are trimmed at the ends only, so My "Q" loses its last quote and keeps the inner one.
TEST(SplitActionFieldsTest, CommasRunTogetherAndFieldsAreTrimmed) {
  const struct {
    std::u16string line;
    Fields fields;
  } cases[] = {
      {u"", {}},
      {u",,,", {}},
      {u"0,HKLM,Key,Name,0,Data", {u"0", u"HKLM", u"Key", u"Name", u"0", u"Data"}},
      {u",0,,HKCU,,", {u"0", u"HKCU"}},
      {u" 1 ,  ,\"quoted\" , \"\"x\"\" ", {u"1", u"", u"quoted", u"x"}},
      {u"2,Printer Name,My \"Q\"", {u"2", u"Printer Name", u"My \"Q"}},
  };
  for (const auto& c : cases) {
    Fields fields;
    SplitActionFields(c.line, fields);
    EXPECT_EQ(fields, c.fields) << platform::WideToUtf8(c.line);
  }
}

TEST(RegistryRootNamesTest, SameLengthWithoutCase) {
  // The table holds short and long spellings of the roots, such as HKU and HKEY_USERS, which lead
  // to the same handle.
  EXPECT_EQ(RegistryRootNames().size(), 14u);
  const struct {
    std::u16string name;
    HKEY root;
  } cases[] = {
      {u"HKCR", HKEY_CLASSES_ROOT},
      {u"hkcu", HKEY_CURRENT_USER},
      {u"HkLm", HKEY_LOCAL_MACHINE},
      {u"HKU", HKEY_USERS},
      {u"HKCC", HKEY_CURRENT_CONFIG},
      {u"hkey_users", HKEY_USERS},
      {u"HKEY_DYN_DATA", HKEY_DYN_DATA},
      {u"HKCUX", nullptr},
      {u"HKC", nullptr},
      {u"HKEY_CURRENT_USERS", nullptr},
      {u"", nullptr},
  };
  // The whole name has to match: HKC, a prefix of several roots, and HKCUX, one character longer
  // than a root, both give null.
  for (const auto& c : cases) EXPECT_EQ(FindRegistryRoot(c.name), c.root) << platform::WideToUtf8(c.name);
}

// The bytes and type of each conversion, as the registry holds them after a kind 0 line.
TEST_F(SettingActionTest, EachTypeWritesItsBytes) {
  // Flags are read as hexadecimal or decimal, so 65537 is the same as 0x10001; "0x" without a
  // digit behind it counts as 0. Flag values without a type of their own, such as 0x30000, end as
  // REG_SZ. Binary numbers may be parted by blanks, tabs or backslashes, and each keeps its low
  // byte: 0x1FF gives 0xFF, and 300, which is 0x12C, gives 0x2C. A DWORD is stored low byte first,
  // so 258 becomes 2, 1, 0, 0.
  const struct {
    std::u16string flags, data;
    DWORD type;
    Bytes bytes;
  } cases[] = {
      {u"0", u"ab", REG_SZ, {'a', 0, 'b', 0, 0, 0}},
      {u"0x10000", u"ab", REG_MULTI_SZ, {'a', 0, 'b', 0, 0, 0, 0, 0}},
      {u"0x20000", u"%T%", REG_EXPAND_SZ, {'%', 0, 'T', 0, '%', 0, 0, 0}},
      {u"1", u"0x01 0x02", REG_BINARY, {1, 2}},
      {u"1", u"0x1FF\t2\\\\3  300", REG_BINARY, {0xFF, 2, 3, 0x2C}},
      {u"65537", u"0x12345678", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"0x10001", u"258", REG_DWORD, {2, 1, 0, 0}},
      {u"0x10001", u"-1", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
      {u"0x20001", u"t", REG_NONE, {'t', 0, 0, 0}},
      {u"0x30000", u"t", REG_SZ, {'t', 0, 0, 0}},
      {u"0x40000", u"t", REG_SZ, {'t', 0, 0, 0}},
      {u"0x10002", u"t", REG_MULTI_SZ, {'t', 0, 0, 0, 0, 0}},
      {u"0x\u00e9", u"\u00e9", REG_SZ, {0xE9, 0, 0, 0}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case writes a value name of its own, V1, V2 and so on, so a value left by an earlier
    // case cannot satisfy a later one.
    const std::u16string name = u"V" + platform::Utf8ToWide(std::to_string(++n));
    SCOPED_TRACE(platform::WideToUtf8(c.flags + u" " + c.data));
    // The fields are handed over already split, so the rules for commas, quotes and blanks in a
    // line play no part in these results.
    ASSERT_EQ(DeviceSelection::WriteRegistryAction({u"0", u"HKCU", kKey, name, c.flags, c.data}), S_OK);
    const auto value = ReadValue(HKEY_CURRENT_USER, kKey, name);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, c.type);
    EXPECT_EQ(value->bytes, c.bytes);
  }
}

// One action line, the printer it runs for, the status expected from it, and a check of what it
// left in the registry or the spooler.
struct EdgeCase {
  const char* name;
  std::u16string actions;
  // Null stands for an installation that produced no printer.
  const char16_t* printer;
  HRESULT status;
  std::function<void()> check;
};

// The cases share one registry and one spooler and run in order without a reset between them. A
// new case therefore needs a value or key name that no other case uses, and must leave the queues
// as they are, since later cases compare the full list of names.
TEST_F(SettingActionTest, EdgeCases) {
  const EdgeCase cases[] = {
      {"an empty value name shifts the fields: too few", u"0,HKCU,Software\\QelTest\\E1,,0,data", u"Queue",
       E_INVALIDARG, [] { EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"Software\\QelTest\\E1")); }},
      {"binary 01,02: the comma ends the field", u"0,HKCU,Software\\QelTest,Bin,1,01,02", u"Queue", S_OK,
       [] { EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kKey, u"Bin")->bytes, Bytes{1}); }},
      {"0x20 on a new key: created, no value", u"0,HKCU,Software\\QelTest\\New,V,0x20,x", u"Queue", S_OK,
       [] {
         // The key is made but the value is held back, because the key did not exist before this
         // line. The next case uses the same flag on the key from SetUp, and there the value is
         // written.
         EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\QelTest\\New"));
         EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, u"Software\\QelTest\\New", u"V"));
       }},
      {"0x20 on a key that existed: written", u"0,HKCU,Software\\QelTest,Existing,0x20,x", u"Queue", S_OK,
       [] { EXPECT_TRUE(ReadValue(HKEY_CURRENT_USER, kKey, u"Existing")); }},
      {"0x10: the key alone", u"0,HKCU,Software\\QelTest\\KeyOnly,V,0x10,x", u"Queue", S_OK,
       [] {
         // With 0x10 the line stops after creating the key, whatever its data field holds.
         EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"Software\\QelTest\\KeyOnly"));
         EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, u"Software\\QelTest\\KeyOnly", u"V"));
       }},
      {"0x30000 gives REG_SZ", u"0,HKLM,Software\\QelTest,Sz,0x30000,text", u"Queue", S_OK,
       [] { EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kKey, u"Sz")->type, REG_SZ); }},
      {"a lower-case root matches", u"0,hkcu,Software\\QelTest,Lower,0,v", u"Queue", S_OK,
       [] { EXPECT_TRUE(ReadValue(HKEY_CURRENT_USER, kKey, u"Lower")); }},
      {"a root one character longer fails", u"0,HKCUX,Software\\QelTest,Longer,0,v", u"Queue", E_HANDLE,
       [] { EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, kKey, u"Longer")); }},
      {"binary that is no number writes nothing", u"0,HKCU,Software\\QelTest,BadBin,1,01 zz", u"Queue", E_INVALIDARG,
       [] { EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, kKey, u"BadBin")); }},
      {"a DWORD that is no number writes nothing", u"0,HKCU,Software\\QelTest,BadDword,0x10001,zz", u"Queue",
       E_INVALIDARG, [] { EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, kKey, u"BadDword")); }},
      {"printer data on the new printer", u"1,Mode,0x10001,0x0107", u"Queue", S_OK,
       [] {
         // Printer data goes through the same conversion as registry data: 0x0107 as a DWORD is
         // stored as 7, 1, 0, 0.
         const auto value = ReadPrinterData(u"Queue", u"Mode");
         ASSERT_TRUE(value);
         EXPECT_EQ(value->type, REG_DWORD);
         EXPECT_EQ(value->bytes, (Bytes{7, 1, 0, 0}));
       }},
      {"printer data with too few fields", u"1,Short,0", u"Queue", E_INVALIDARG,
       [] { EXPECT_FALSE(ReadPrinterData(u"Queue", u"Short")); }},
      {"printer data on a printer that does not exist", u"1,Mode,0,x", u"Missing",
       HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME), [] {}},
      {"printer data without a printer", u"1,Mode,0,x", nullptr, E_INVALIDARG, [] {}},
      {"a rename to the printer's own name changes nothing", u"2,PrinterName,Queue", u"Queue", S_OK,
       [] {
         // The name is taken only by the printer itself, so it must not be given a number and
         // become Queue(1).
         EXPECT_EQ(PrinterNames(), (std::vector<std::u16string>{u"Office", u"Queue"}));
       }},
      {"a rename of another field changes nothing", u"2,ShareName,Other", u"Queue", S_OK,
       [] {
         EXPECT_EQ(PrinterNames(), (std::vector<std::u16string>{u"Office", u"Queue"}));
       }},
      {"another kind does nothing", u"7,HKCU,Software\\QelTest,Seven,0,x", u"Queue", S_OK,
       [] { EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, kKey, u"Seven")); }},
  };
  // All lines go into one media, one module for each case, so the case at index 0 runs as module
  // 1. Loading it once keeps that numbering fixed for the loop.
  std::vector<std::u16string> lists;
  for (const EdgeCase& c : cases) lists.push_back(c.actions);
  const DeviceSelection& media = Media(lists);
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    SCOPED_TRACE(cases[index].name);
    EXPECT_EQ(media.ApplySettingActions(static_cast<int>(index + 1), cases[index].printer), cases[index].status);
    cases[index].check();
  }
}

TEST_F(SettingActionTest, AFailingLineLeavesTheOthers) {
  // In the first list the middle line names an unknown root. It fails alone: the lines before and
  // after it still run, and its error is lost because the last line succeeds.
  const DeviceSelection& media = Media({u"0,HKCU,Software\\QelTest,A,0,1;0,HKXX,Software\\QelTest,B,0,2;1,C,0,3",
                                        u"1,D,0,4;0,HKCU,Software\\QelTest,E,0x10001,none"});
  EXPECT_EQ(media.ApplySettingActions(1, u"Queue"), S_OK);
  EXPECT_TRUE(ReadValue(HKEY_CURRENT_USER, kKey, u"A"));
  EXPECT_FALSE(ReadValue(HKEY_CURRENT_USER, kKey, u"B"));
  EXPECT_TRUE(ReadPrinterData(u"Queue", u"C"));
  // The status is the last line's.
  EXPECT_EQ(media.ApplySettingActions(2, u"Queue"), E_INVALIDARG);
  // Here the last line fails, as "none" is no number for a DWORD, so the call reports that error
  // although D was written.
  EXPECT_TRUE(ReadPrinterData(u"Queue", u"D"));
  EXPECT_EQ(media.ApplySettingActions(3, u"Queue"), S_OK);  // no such module: nothing to run
}

TEST_F(SettingActionTest, RenameTakesTheFirstFreeNumberComparingAsTheSpoolerDoes) {
  AddQueue(u"Office(1)");
  // Office and Office(1) are taken, so Queue becomes Office(2). The second line shows that the
  // field name is matched without case and that a free name is used as it stands, without a
  // number.
  const DeviceSelection& media = Media({u"2,PrinterName,Office", u"2,PRINTERNAME,Report"});
  EXPECT_EQ(media.ApplySettingActions(1, u"Queue"), S_OK);
  EXPECT_EQ(PrinterNames(), (std::vector<std::u16string>{u"Office", u"Office(1)", u"Office(2)"}));
  // The printer has to be addressed by the name the first rename gave it; Queue no longer exists.
  EXPECT_EQ(media.ApplySettingActions(2, u"Office(2)"), S_OK);
  EXPECT_EQ(PrinterNames(), (std::vector<std::u16string>{u"Office", u"Office(1)", u"Report"}));
}

TEST_F(SettingActionTest, RenameSkipsNamesTakenInAnotherCase) {
  AddQueue(u"OFFICE(1)");
  const DeviceSelection& media = Media({u"2,PrinterName,office"});
  EXPECT_EQ(media.ApplySettingActions(1, u"Queue"), S_OK);
  // Both office and office(1) are taken in another spelling, so the number goes on to 2. The new
  // name keeps the spelling of the action line, not that of the printer it collided with.
  EXPECT_EQ(PrinterNames(), (std::vector<std::u16string>{u"Office", u"OFFICE(1)", u"office(2)"}));
}

TEST_F(SettingActionTest, RenameWithoutAPrinterFailsAndTheRegistryLinesStillRun) {
  // The registry line stands between two renames that cannot run. Its value appears all the same,
  // and the status is that of the last rename.
  const DeviceSelection& media = Media({u"2,PrinterName,Renamed;0,HKCU,Software\\QelTest,After,0,1;2,PrinterName,X"});
  EXPECT_EQ(media.ApplySettingActions(1, nullptr), E_INVALIDARG);
  EXPECT_TRUE(ReadValue(HKEY_CURRENT_USER, kKey, u"After"));
  // An empty printer name is refused just like a null one.
  EXPECT_EQ(media.ApplySettingActions(1, u""), E_INVALIDARG);
  EXPECT_EQ(PrinterNames(), (std::vector<std::u16string>{u"Office", u"Queue"}));
}

TEST(MakeUniquePrinterNameTest, LeavesTheNameWhenPrintersCannotBeListedOrItIsTheSame) {
  std::u16string current = u"Queue", holder;
  // The structure only borrows the characters of current, so that string has to stay unchanged for
  // as long as pPrinterName points at it.
  PRINTER_INFO_2W information{};
  information.pPrinterName = current.data();
  EXPECT_FALSE(MakeUniquePrinterName(information, u"QUEUE", holder));
  // Compares the pointers and not the texts, which shows that the structure was not redirected
  // even to an equal name.
  EXPECT_EQ(information.pPrinterName, current.data());
  // No printers at all: the new name is free.
  EXPECT_TRUE(MakeUniquePrinterName(information, u"Fresh", holder));
  // This test adds no queues, so nothing collides and the name is taken over without a number.
  EXPECT_EQ(std::u16string(information.pPrinterName), u"Fresh");
}

}  // namespace
}  // namespace rollout
