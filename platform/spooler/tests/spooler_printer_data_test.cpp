/*
 * Checks that values stored with a printer come back with the same type and bytes, and that they
 * are the very values the registry holds under the printer's key. The fixture keeps the handle
 * that added the printer, which may write; a second handle, opened for use, may only read. The
 * plain calls work on the PrinterDriverData key, while the Ex forms name their key. The last test
 * changes values by turns through the spooler, the registry and a forked child.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/registry.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

class SpoolerPrinterDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDriver();
    admin_ = AddPrinter(u"Queue", u"FILE:");
  }
  void TearDown() override { ClosePrinter(admin_); }

  HANDLE admin_ = nullptr;
};

TEST_F(SpoolerPrinterDataTest, KeepsTypeAndBytesExactlyAsWritten) {
  const std::u16string guid = u"{6B29FC40-CA47-1067-B31D-00DD010662DA}";  // no terminating NUL
  std::string record(4896, '\0');
  // Multiplying by 7 walks through all 256 byte values, zeros included, so a value treated as text
  // would be cut short.
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 7);
  const DWORD size = 4896;
  // Types 1, 3 and 4 are REG_SZ, REG_BINARY and REG_DWORD. The GUID is stored as 38 characters in
  // 76 bytes, so a NUL added by the store would show as a size of 78.
  struct Case {
    std::u16string name;
    DWORD type;
    std::string bytes;
  } cases[] = {
      {u"PrinterGUID", 1, std::string(reinterpret_cast<const char*>(guid.c_str()), guid.size() * 2)},
      {u"PrinterData", 3, record},
      {u"PrinterDataSize", 4, std::string(reinterpret_cast<const char*>(&size), 4)},
      {u"Empty", 3, std::string()},
  };
  for (const auto& c : cases)
    ASSERT_EQ(SetPrinterDataW(admin_, c.name.c_str(), c.type, reinterpret_cast<const BYTE*>(c.bytes.data()),
                              static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS);

  HANDLE user = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(u"Queue", &user, &use));
  for (const auto& c : cases) {
    DWORD type = 0, needed = 0;
    const DWORD query = GetPrinterDataW(user, c.name.c_str(), &type, nullptr, 0, &needed);
    // The size query answers ERROR_MORE_DATA, unlike the ERROR_INSUFFICIENT_BUFFER of the record
    // calls; an empty value already fits, so it succeeds.
    EXPECT_EQ(query, c.bytes.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA) << Utf8(c.name);
    EXPECT_EQ(needed, c.bytes.size());
    EXPECT_EQ(type, c.type);
    std::string read(needed + 3, '\x55');
    ASSERT_EQ(GetPrinterDataExW(user, u"PrinterDriverData", c.name.c_str(), &type,
                                reinterpret_cast<LPBYTE>(read.data()), static_cast<DWORD>(read.size()), &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(read.substr(0, needed), c.bytes) << Utf8(c.name);
    EXPECT_EQ(read.substr(needed), "\x55\x55\x55");  // nothing written past the value
  }
  DWORD needed = 0;
  EXPECT_EQ(GetPrinterDataW(user, u"Missing", nullptr, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
  // A handle opened for use reads but does not write.
  EXPECT_EQ(SetPrinterDataW(user, u"PrinterGUID", 1, nullptr, 0), ERROR_ACCESS_DENIED);
  ClosePrinter(user);
}

TEST_F(SpoolerPrinterDataTest, KeysOfTheExFormsAreSeparateAndChecked) {
  const DWORD one = 1, two = 2;
  ASSERT_EQ(SetPrinterDataExW(admin_, u"DsSpooler", u"Value", 4, reinterpret_cast<const BYTE*>(&one), 4), 0u);
  ASSERT_EQ(SetPrinterDataW(admin_, u"Value", 4, reinterpret_cast<const BYTE*>(&two), 4), 0u);
  DWORD read = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataExW(admin_, u"dsspooler", u"value", nullptr, reinterpret_cast<LPBYTE>(&read), 4, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(GetPrinterDataW(admin_, u"Value", nullptr, reinterpret_cast<LPBYTE>(&read), 4, &needed), ERROR_SUCCESS);
  EXPECT_EQ(read, 2u);
  // Refused keys: an empty one, a leading or trailing backslash, and an empty part in the middle.
  for (const char16_t* bad : {u"", u"\\Lead", u"Trail\\", u"a\\\\b"})
    EXPECT_EQ(SetPrinterDataExW(admin_, bad, u"V", 4, reinterpret_cast<const BYTE*>(&one), 4), ERROR_INVALID_PARAMETER);

  EXPECT_EQ(DeletePrinterDataExW(admin_, u"DsSpooler", u"Value"), ERROR_SUCCESS);
  EXPECT_EQ(DeletePrinterDataExW(admin_, u"DsSpooler", u"Value"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeletePrinterDataExW(admin_, u"NoSuchKey", u"Value"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetPrinterDataW(admin_, u"Value", nullptr, reinterpret_cast<LPBYTE>(&read), 4, &needed), ERROR_SUCCESS);
}

// The spooler keeps its records in the machine hive through the registry: what one writes, the
// other reads, in either direction and from another process.
TEST_F(SpoolerPrinterDataTest, DataValuesAreTheMachineHivesOwn) {
  const auto set = [&](const char16_t* name, DWORD value) {
    return SetPrinterDataW(admin_, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  };
  const auto get = [&](const char16_t* name) {
    DWORD value = 0, needed = 0;
    const DWORD error = GetPrinterDataW(admin_, name, nullptr, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
    // The marker lies outside the values 1 to 5 written here, so a failed read cannot pass for a
    // stored one.
    return error == ERROR_SUCCESS ? value : 0xFFFFFFFFu;
  };
  for (const char16_t* name : {u"a", u"b", u"c"}) ASSERT_EQ(set(name, 1), ERROR_SUCCESS);
  ASSERT_EQ(DeletePrinterDataW(admin_, u"b"), ERROR_SUCCESS);
  ASSERT_EQ(set(u"B", 2), ERROR_SUCCESS);  // last now, as a new value
  ASSERT_EQ(set(u"A", 3), ERROR_SUCCESS);  // keeps its place and its name

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                          u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Queue\\PrinterDriverData", 0,
                          KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  std::vector<std::pair<std::u16string, DWORD>> values;
  for (DWORD i = 0;; ++i) {
    WCHAR name[16];
    // RegEnumValueW overwrites the name length and data size, so both are set anew in each round;
    // the first error ends the loop.
    DWORD length = 16, value = 0, size = sizeof value;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size)) break;
    values.emplace_back(std::u16string(name, length), value);
  }
  // From a, b, c: deleting b leaves a, c; B is appended; A overwrites a and keeps the old
  // spelling. Hence a = 3, c = 1, B = 2.
  EXPECT_EQ(values, (std::vector<std::pair<std::u16string, DWORD>>{{u"a", 3}, {u"c", 1}, {u"B", 2}}));

  const DWORD four = 4;
  ASSERT_EQ(RegSetValueExW(key, u"c", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&four), sizeof four), ERROR_SUCCESS);
  EXPECT_EQ(get(u"c"), 4u);
  const pid_t child = ::fork();
  // The child uses the inherited handle and leaves with _exit, so it runs neither the rest of the
  // test nor exit handlers. Its exit code carries the result, as a gtest failure recorded there
  // would not reach the parent.
  if (child == 0) ::_exit(set(u"c", 5) == ERROR_SUCCESS ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The parent must see the child's write; a copy cached from the earlier read of 4 would fail
  // here.
  EXPECT_EQ(get(u"c"), 5u);
  RegCloseKey(key);
}

}  // namespace
