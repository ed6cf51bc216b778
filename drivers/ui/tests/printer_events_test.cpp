// Printer events through the spooler: a new queue gets its record, "Settings", its name, its
// profile and its GUID from the module's INITIALIZE, a connection renews none of them; DELETE
// removes its custom paper file, its spooler key and its per-user keys in every hive, and nothing
// it was not given.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <vector>

#include "driverrecord/custom_paper_file.h"
#include "driverrecord/records.h"
#include "driverrecord/settings.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/spooler.h"
#include "platform/text.h"
#include "platform/version.h"
#include "platform_testing/fresh_root.h"
#include "qx71xpui/qx71xpui.h"
#include "ui_queue.h"

using namespace ui_testing;

namespace {

// Checks what the driver module writes and removes in a queue's printer data when the spooler
// sends it printer events. AddQueue and DeletePrinter raise the events on their own, while two
// tests bind DrvPrinterEvent and call it directly, to send a further event to a queue that already
// exists. ReadValue then fetches the stored values, which are compared with literals, with a
// snapshot or with a default record built by driverrecord. INI texts, measure and system version
// must be set before the queue is added, and names and GUIDs must be read before it is deleted.
class PrinterEventTest : public UiQueueTest {};

// Reads the queue's "PrinterData" into a record of the build the caller names. A value of the
// wrong size is reported as a failure but still copied up to the shorter length, so a short value
// leaves the rest of the record as initialised and a long one cannot write past it. The checks are
// EXPECT because ASSERT needs a function that returns void.
template <class Record>
Record StoredRecord(HANDLE printer) {
  Record record{};
  const auto value = ReadValue(printer, u"PrinterData");
  EXPECT_TRUE(value.has_value());
  if (value) {
    EXPECT_EQ(value->bytes.size(), sizeof record);
    std::memcpy(&record, value->bytes.data(), std::min(sizeof record, value->bytes.size()));
  }
  return record;
}

// Each pass adds one printer and one fax queue under the same measure and compares the stored
// bytes with a default record computed here. The counter gives every queue a name of its own:
// "Printer 1" and "Fax 1" for inches, "Printer 2" and "Fax 2" for the other measure.
TEST_F(PrinterEventTest, InitializeWritesTheDefaultRecordOfEachBuildAndMeasure) {
  WriteIni("qx71xprt.ini", "[DeviceOption]\r\nCassette4=1\r\nDuplexUnit=1\r\n[RegEntry]\r\nSlowSpeed=1\r\n");
  int n = 0;
  for (const char16_t* measure : {u"1", u"0"}) {
    SetMeasure(measure);
    const bool us = measure == std::u16string(u"1");
    HANDLE printer = AddQueue(u"Printer " + platform::Utf8ToWide(std::to_string(++n)));
    ASSERT_NE(printer, nullptr) << GetLastError();
    driverrecord::PrinterData expected{};
    // The expected record is built from the same INI file that the module finds in the driver
    // folder, so the INI must be in place before both this call and AddQueue.
    driverrecord::InitDefaultPrinterData(expected, platform::Utf8ToWide((DriverFolder() / "qx71xprt.ini").string()),
                                         us);
    const auto stored = StoredRecord<driverrecord::PrinterData>(printer);
    // Comparing the whole record as bytes also catches a difference in fields that no line here
    // names.
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0) << "iMeasure " << us;
    // These two literals do not depend on InitDefaultPrinterData. Without them a wrong default
    // would appear on both sides of the byte comparison and pass unseen.
    EXPECT_EQ(stored.PaperSettings.PaperCode, us ? 3 : 0);
    EXPECT_EQ(stored.DeviceOptions.Cassette3, 1);
    HANDLE fax = AddQueue(u"Fax " + platform::Utf8ToWide(std::to_string(n)), true);
    ASSERT_NE(fax, nullptr) << GetLastError();
    driverrecord::fax::PrinterData expectedFax{};
    // The fax overload takes only the measure and no INI path, so the INI's device options play no
    // part in the expected fax record.
    driverrecord::InitDefaultPrinterData(expectedFax, us);
    const auto storedFax = StoredRecord<driverrecord::fax::PrinterData>(fax);
    EXPECT_EQ(std::memcmp(&storedFax, &expectedFax, sizeof storedFax), 0) << "fax, iMeasure " << us;
  }
}

TEST_F(PrinterEventTest, InitializeNamesTheQueueAndItsCustomPaperFile) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  const auto settings = ReadValue(printer, u"Settings");
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->type, REG_SZ);
  // The value has a fixed size: 50 bytes are 25 UTF-16 characters, whatever the length of the
  // name. A 12-character name such as "1a2b3c4d.PKA" is therefore followed by 13 zeros, which the
  // check after the pattern counts on.
  ASSERT_EQ(settings->bytes.size(), 50u);
  const std::u16string text = TextOf(*settings);
  // The text still holds the padding, so the name is cut at the first zero before it is matched.
  // Its UTF-8 length can serve as an offset into the UTF-16 text below because the pattern admits
  // ASCII characters only.
  const std::string name = platform::WideToUtf8(text.substr(0, text.find(u'\0')));
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]+\\.PKA"))) << name;
  EXPECT_TRUE(
      std::all_of(text.begin() + static_cast<long>(name.size()), text.end(), [](char16_t c) { return c == 0; }));
  const auto queueName = ReadValue(printer, u"PrinterName_DrvPrinterEvent");
  ASSERT_TRUE(queueName.has_value());
  // Also a fixed size: 514 bytes are 257 characters. Going through c_str() drops all that follows
  // the first zero, so the comparison sees the name alone.
  EXPECT_EQ(queueName->bytes.size(), 514u);
  EXPECT_EQ(std::u16string(TextOf(*queueName).c_str()), u"Office");
  const auto guid = ReadValue(printer, u"PrinterGUID");
  ASSERT_TRUE(guid.has_value());
  EXPECT_EQ(guid->bytes.size(), 76u);  // the braces' 38 characters, no terminating zero
  EXPECT_TRUE(std::regex_match(platform::WideToUtf8(TextOf(*guid)),
                               std::regex("\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}")));
}

// The queue's stored record with that many copies.
void StoreCopies(HANDLE printer, INT copies) {
  auto record = StoredRecord<driverrecord::PrinterData>(printer);
  // The count of 7 marks the record. If an event wrote the defaults again, the mark would be gone.
  record.PaperSettings.Copies = record.DefaultCopies = copies;
  // A failed ASSERT in this helper ends only the helper, not the test that called it.
  ASSERT_EQ(SetPrinterDataW(printer, u"PrinterData", REG_BINARY, reinterpret_cast<const BYTE*>(&record), sizeof record),
            0u);
}

TEST_F(PrinterEventTest, ASecondInitializeKeepsTheGuidAndTheStoredRecord) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  StoreCopies(printer, 7);
  const auto guid = ReadValue(printer, u"PrinterGUID");
  const platform::DriverFile module = Module(printer);
  ASSERT_TRUE(module);
  auto event = module.Bind<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  // The name arrives with a suffix after the comma, and the last check expects "Office" alone, so
  // the suffix must not reach the stored queue name. The string is a local copy because the entry
  // point takes a pointer to non-const characters.
  std::u16string name = u"Office,LocalsplOnly";
  EXPECT_TRUE(event(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_EQ(ReadValue(printer, u"PrinterGUID")->bytes, guid->bytes);
  EXPECT_EQ(StoredRecord<driverrecord::PrinterData>(printer).PaperSettings.Copies, 7);
  EXPECT_EQ(std::u16string(TextOf(*ReadValue(printer, u"PrinterName_DrvPrinterEvent")).c_str()), u"Office");
}

// A connection renews none of the queue's values: no new "Settings" (which would orphan the
// custom paper file), no record written, the GUID kept.
TEST_F(PrinterEventTest, AddConnectionRenewsNothing) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  StoreCopies(printer, 7);
  // A known name replaces the one generated at INITIALIZE. A newly generated one would then show
  // up as a difference.
  const std::u16string settings = u"abc.PKA";
  ASSERT_EQ(SetPrinterDataW(printer, u"Settings", REG_SZ, reinterpret_cast<const BYTE*>(settings.c_str()),
                            DWORD(settings.size() + 1) * 2),
            0u);
  const char16_t* values[] = {u"PrinterData", u"Settings", u"PrinterName_DrvPrinterEvent", u"PrinterGUID"};
  std::vector<std::vector<BYTE>> before;
  // The snapshot is taken after both changes above, so the event has to preserve the changed
  // values and not merely reproduce the ones from INITIALIZE.
  for (const char16_t* value : values) before.push_back(ReadValue(printer, value)->bytes);
  const platform::DriverFile module = Module(printer);
  ASSERT_TRUE(module);
  std::u16string name = u"Office";
  EXPECT_TRUE(module.Bind<PFN_DrvPrinterEvent>("DrvPrinterEvent")(name.data(), PRINTER_EVENT_ADD_CONNECTION, 0, 0));
  for (std::size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(ReadValue(printer, values[i])->bytes, before[i]) << platform::WideToUtf8(values[i]);
}

// The INI counts profiles from 1 and the stored index from 0: Default=2 with Count=2 gives 1. A
// default beyond the count, or 0, must leave "ProfileIndex" absent rather than store a number,
// which is what nullopt stands for in the table.
TEST_F(PrinterEventTest, TheDefaultProfileIsSetOnlyWhenTheIniHasIt) {
  struct Case {
    const char* ini;
    std::optional<DWORD> profile;
  };
  const Case cases[] = {
      {"[MultiDevice]\r\nDefault=2\r\nCount=2\r\n", 1},
      {"[MultiDevice]\r\nDefault=2\r\nCount=1\r\n", std::nullopt},
      {"[MultiDevice]\r\nDefault=0\r\nCount=2\r\n", std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The file is rewritten before each queue is added, because the module sets the profile while
    // the queue is being created.
    WriteIni("qx71xprt.ini", c.ini);
    HANDLE printer = AddQueue(u"Queue " + platform::Utf8ToWide(std::to_string(++n)));
    ASSERT_NE(printer, nullptr);
    const auto value = ReadValue(printer, u"ProfileIndex");
    ASSERT_EQ(value.has_value(), c.profile.has_value()) << c.ini;
    if (value) {
      DWORD profile = 0;
      std::memcpy(&profile, value->bytes.data(), 4);
      EXPECT_EQ(value->type, REG_DWORD);
      EXPECT_EQ(profile, *c.profile) << c.ini;
    }
  }
}

// Despite its name, "Is_x86x64OS" holds a graded number and not a yes or no: 4 for 6.1, 3 for 5.2,
// 1 for 5.1, and 0 for 5.0 and 4.0. The version is replaced before each AddQueue, since the value
// is recorded when the queue is created.
TEST_F(PrinterEventTest, TheFaxQueueRecordsTheSystemKind) {
  struct Case {
    platform::VersionInfo version;
    DWORD kind;
  };
  const Case cases[] = {
      {{VER_PLATFORM_WIN32_NT, 6, 1, 7601, VER_NT_WORKSTATION, u""}, 4},
      {{VER_PLATFORM_WIN32_NT, 5, 2, 3790, VER_NT_SERVER, u""}, 3},
      {{VER_PLATFORM_WIN32_NT, 5, 1, 2600, VER_NT_WORKSTATION, u""}, 1},
      {{VER_PLATFORM_WIN32_NT, 5, 0, 2195, VER_NT_WORKSTATION, u""}, 0},
      {{VER_PLATFORM_WIN32_NT, 4, 0, 1381, VER_NT_WORKSTATION, u""}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::SetVersionInfo(c.version));
    HANDLE fax = AddQueue(u"Fax " + platform::Utf8ToWide(std::to_string(++n)), true);
    ASSERT_NE(fax, nullptr) << GetLastError();
    const auto value = ReadValue(fax, u"Is_x86x64OS");
    ASSERT_TRUE(value.has_value()) << c.version.major << "." << c.version.minor;
    DWORD kind = 0;
    std::memcpy(&kind, value->bytes.data(), 4);
    EXPECT_EQ(kind, c.kind) << c.version.major << "." << c.version.minor;
  }
}

// The per-user keys of a queue in one hive.
std::u16string UserKey(const std::u16string& sid, const char16_t* maker, const std::u16string& guid) {
  return sid + u"\\Software\\" + maker + u"\\Printers\\" + guid;
}

bool KeyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  // Every failure to open counts as absent, not just a missing key.
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void CreateKey(HKEY root, const std::u16string& path) {
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(root, path), ERROR_SUCCESS);
  ASSERT_EQ(key.WriteString(u"User", u"dave"), ERROR_SUCCESS);
}

std::u16string UsersSid() {
  // Takes the first hive listed under HKEY_USERS, so at least one must exist. The length passed in
  // counts characters including the terminating zero, and the zeroed buffer makes a failed call
  // return an empty string after the reported failure.
  WCHAR sid[256]{};
  DWORD length = 256;
  EXPECT_EQ(RegEnumKeyExW(HKEY_USERS, 0, sid, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  return sid;
}

// The queue's custom paper file, written empty; nothing when its path cannot be made.
std::optional<std::filesystem::path> WriteCustomPaperFile(HANDLE printer) {
  // Passing c_str() drops the zeros that pad "Settings", which would otherwise become part of the
  // path.
  const auto settings = TextOf(*ReadValue(printer, u"Settings"));
  const auto file = driverrecord::CustomPaperFilePath(kPrinterDriver, settings.c_str());
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the caller deletes the queue.
  if (file) std::ofstream(*file) << "[CustomPapers]\r\nNumCustomPapers=0\r\n";
  return file;
}

TEST_F(PrinterEventTest, DeleteRemovesTheQueuesTracesAndNothingElse) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  HANDLE other = AddQueue(u"Other");
  ASSERT_NE(other, nullptr);
  const auto file = WriteCustomPaperFile(printer);
  ASSERT_TRUE(file.has_value());
  // The decoy shares the folder and the extension of the queue's own file. Deleting by pattern
  // instead of by the exact name would take it too.
  const auto decoy = file->parent_path() / "decoy.PKA";
  std::ofstream(decoy) << "x";
  // Both GUIDs are read now because the first queue's values disappear with it, and the key paths
  // are still needed for the checks afterwards.
  const std::u16string guid = TextOf(*ReadValue(printer, u"PrinterGUID"));
  const std::u16string otherGuid = TextOf(*ReadValue(other, u"PrinterGUID"));
  const std::u16string sid = UsersSid();
  for (const char16_t* maker : {u"Tervane", u"Pellan"}) {
    CreateKey(HKEY_USERS, UserKey(sid, maker, guid));
    CreateKey(HKEY_USERS, UserKey(sid, maker, otherGuid));
  }
  ASSERT_TRUE(DeletePrinter(printer)) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(*file));
  EXPECT_TRUE(std::filesystem::exists(decoy));
  for (const char16_t* maker : {u"Tervane", u"Pellan"}) {
    EXPECT_FALSE(KeyExists(HKEY_USERS, UserKey(sid, maker, guid))) << platform::WideToUtf8(maker);
    EXPECT_TRUE(KeyExists(HKEY_USERS, UserKey(sid, maker, otherGuid))) << platform::WideToUtf8(maker);
  }
}

// Without "PrinterGUID" the queue's own traces still go, and no per-user key is touched.
TEST_F(PrinterEventTest, DeleteWithoutAGuidKeepsEveryUsersKeys) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  const auto file = WriteCustomPaperFile(printer);
  ASSERT_TRUE(file.has_value());
  const std::u16string guid = TextOf(*ReadValue(printer, u"PrinterGUID"));
  const std::u16string sid = UsersSid();
  for (const char16_t* maker : {u"Tervane", u"Pellan"}) CreateKey(HKEY_USERS, UserKey(sid, maker, guid));
  ASSERT_EQ(DeletePrinterDataW(printer, u"PrinterGUID"), 0u);
  // Shows that the path is right and the key is there beforehand. Otherwise the check that it is
  // gone would also pass for a misspelt path.
  ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office"));
  ASSERT_TRUE(DeletePrinter(printer)) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(*file));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Office"));
  for (const char16_t* maker : {u"Tervane", u"Pellan"})
    EXPECT_TRUE(KeyExists(HKEY_USERS, UserKey(sid, maker, guid))) << platform::WideToUtf8(maker);
}

TEST_F(PrinterEventTest, DeleteTakesOnlyPlainNamesFromTheQueuesValues) {
  HANDLE printer = AddQueue(u"Office");
  ASSERT_NE(printer, nullptr);
  const std::u16string sid = UsersSid();
  // A decoy file one folder up and every queue's keys: a "Settings" or "PrinterGUID" that is not
  // plain must reach neither.
  const auto folder = platform_testing::CurrentRoot() / "decoy.PKA";
  std::ofstream(folder) << "x";
  CreateKey(HKEY_USERS, sid + u"\\Software\\Tervane\\Printers\\{00000000-0000-0000-0000-000000000001}");
  const std::u16string badSettings = u"..\\..\\decoy.PKA";
  ASSERT_EQ(SetPrinterDataW(printer, u"Settings", REG_SZ, reinterpret_cast<const BYTE*>(badSettings.c_str()),
                            DWORD(badSettings.size() + 1) * 2),
            0u);
  const std::u16string emptyGuid;
  ASSERT_EQ(SetPrinterDataW(printer, u"PrinterGUID", REG_SZ, reinterpret_cast<const BYTE*>(u""), 2), 0u);
  ASSERT_TRUE(DeletePrinter(printer)) << GetLastError();
  EXPECT_TRUE(std::filesystem::exists(folder));
  EXPECT_TRUE(KeyExists(HKEY_USERS, sid + u"\\Software\\Tervane\\Printers\\{00000000-0000-0000-0000-000000000001}"));
  // The parent key is checked along with the child, because removing the parent would take the
  // per-user keys of every queue with it.
  EXPECT_TRUE(KeyExists(HKEY_USERS, sid + u"\\Software\\Tervane\\Printers"));
}

}  // namespace
