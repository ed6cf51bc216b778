#include <gtest/gtest.h>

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
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i * 7);
  const DWORD size = 4896;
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
  for (const char16_t* bad : {u"", u"\\Lead", u"Trail\\", u"a\\\\b"})
    EXPECT_EQ(SetPrinterDataExW(admin_, bad, u"V", 4, reinterpret_cast<const BYTE*>(&one), 4), ERROR_INVALID_PARAMETER);

  EXPECT_EQ(DeletePrinterDataExW(admin_, u"DsSpooler", u"Value"), ERROR_SUCCESS);
  EXPECT_EQ(DeletePrinterDataExW(admin_, u"DsSpooler", u"Value"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeletePrinterDataExW(admin_, u"NoSuchKey", u"Value"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetPrinterDataW(admin_, u"Value", nullptr, reinterpret_cast<LPBYTE>(&read), 4, &needed), ERROR_SUCCESS);
}

}  // namespace
