// Printer data values the interface DLL keeps beside the record: the users registered per port
// ("RegistUserInfo", read back by its layout) and the SSL choice.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform_testing/spooler_ports.h"
#include "queue_data.h"
#include "regist_user.h"
#include "ui_queue.h"

using namespace ui_testing;

namespace {

// Each test gets a queue named Office. The qx71xpui calls reach it by name, while printer_ reads
// or writes the raw data value behind them, so both views can be compared.
class QueueValuesTest : public UiQueueTest {
 protected:
  // The base is set up before the queue is added. A fatal failure here makes gtest skip the test
  // body, so the tests use printer_ without checking it.
  void SetUp() override {
    UiQueueTest::SetUp();
    printer_ = AddQueue(u"Office");
    ASSERT_NE(printer_, nullptr);
  }
  // PRINTER_INFO_2W holds plain writable pointers, so the three strings are local copies that must
  // live until SetPrinterW returns.
  void SetPort(const std::u16string& port) {
    std::u16string queue = u"Office", portName = port, driver = kPrinterDriver;
    PRINTER_INFO_2W info{};
    info.pPrinterName = queue.data();
    info.pPortName = portName.data();
    info.pDriverName = driver.data();
    ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
  }
  HANDLE printer_ = nullptr;
};

// copy() adds no terminator; for a shorter name the zeroed structure supplies it.
AuthenticationUserInfoW User(const char16_t* name) {
  AuthenticationUserInfoW user{};
  std::u16string(name).copy(user.UserName, 63);
  return user;
}

INT IntAt(const std::vector<BYTE>& bytes, std::size_t offset) {
  INT value = 0;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Joins little-endian byte pairs until a zero unit or the end: 46 00 49 00 00 00 gives FI. The i +
// 1 test keeps an odd last byte unread.
std::u16string TextAt(const std::vector<BYTE>& bytes, std::size_t offset) {
  std::u16string text;
  for (std::size_t i = offset; i + 1 < bytes.size() && (bytes[i] | bytes[i + 1]) != 0; i += 2)
    text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  return text;
}

TEST_F(QueueValuesTest, OnePortHasOneRegisteredUser) {
  ASSERT_TRUE(qx71xpui::RegisterUserInfo(u"Office", User(u"ann")));
  ASSERT_TRUE(qx71xpui::RegisterUserInfo(u"Office", User(u"bob")));
  auto value = ReadValue(printer_, u"RegistUserInfo");
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->type, REG_BINARY);
  // A 16-byte header and one 988-byte entry make 1004 bytes: bob replaced ann because both were
  // registered on the same port.
  ASSERT_EQ(value->bytes.size(), 16u + 988u);
  EXPECT_EQ(std::string(value->bytes.begin(), value->bytes.begin() + 4), "QJXW");
  EXPECT_EQ(IntAt(value->bytes, 4), 16);
  EXPECT_EQ(IntAt(value->bytes, 8), 16 + 988);
  EXPECT_EQ(IntAt(value->bytes, 12), 1);
  EXPECT_EQ(IntAt(value->bytes, 16), 988);
  EXPECT_EQ(TextAt(value->bytes, 20), u"FILE:");
  // The entry starts at 16 and the user name stands 788 bytes into it, at byte 804.
  EXPECT_EQ(TextAt(value->bytes, 16 + 652 + 136), u"bob");

  ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_127.0.0.1", u"127.0.0.1"), 0u);
  SetPort(u"IP_127.0.0.1");
  ASSERT_TRUE(qx71xpui::RegisterUserInfo(u"Office", User(u"carl")));
  value = ReadValue(printer_, u"RegistUserInfo");
  ASSERT_EQ(value->bytes.size(), 16u + 2 * 988u);
  EXPECT_EQ(IntAt(value->bytes, 12), 2);
  EXPECT_EQ(TextAt(value->bytes, 16 + 652 + 136), u"bob") << "the first port's entry stays";
  EXPECT_EQ(TextAt(value->bytes, 16 + 988 + 4), u"IP_127.0.0.1");
  AuthenticationUserInfoW user{};
  WCHAR password[64]{};
  // The queue now uses the second port, so carl is returned although bob's entry stands first.
  ASSERT_TRUE(qx71xpui::ReadRegistUser(u"Office", user, password));
  EXPECT_EQ(std::u16string(user.UserName), u"carl");

  // Clearing drops the entries of both ports and leaves the bare header, whose size field becomes
  // 0, not 16.
  qx71xpui::ClearRegistUserInfo(u"Office");
  value = ReadValue(printer_, u"RegistUserInfo");
  ASSERT_EQ(value->bytes.size(), 16u);
  EXPECT_EQ(IntAt(value->bytes, 8), 0);
  EXPECT_FALSE(qx71xpui::ReadRegistUser(u"Office", user, password));
}

TEST_F(QueueValuesTest, ADamagedRegisteredUsersValueReadsAsEmpty) {
  std::vector<BYTE> bytes(16 + 100, 0);
  std::memcpy(bytes.data(), "QJXW", 4);
  // These are the header numbers of a good one-entry value, which promise 1004 bytes where 116 are
  // stored.
  const INT header[] = {16, 16 + 988, 1};
  std::memcpy(bytes.data() + 4, header, sizeof header);
  ASSERT_EQ(SetPrinterDataW(printer_, u"RegistUserInfo", REG_BINARY, bytes.data(), DWORD(bytes.size())), 0u);
  AuthenticationUserInfoW user{};
  WCHAR password[64]{};
  EXPECT_FALSE(qx71xpui::ReadRegistUser(u"Office", user, password));
}

TEST_F(QueueValuesTest, OnlyAStoredZeroTurnsSslOff) {
  EXPECT_TRUE(qx71xpui::IsDefaultSsl(u"Office")) << "no value";
  const DWORD zero = 0;
  // The four bytes are the character 0 and its terminator. Stored as text, they do not turn SSL
  // off.
  ASSERT_EQ(SetPrinterDataW(printer_, u"DefaultSSL", REG_SZ, reinterpret_cast<const BYTE*>(u"0"), 4), 0u);
  EXPECT_TRUE(qx71xpui::IsDefaultSsl(u"Office")) << "REG_SZ \"0\"";
  ASSERT_EQ(SetPrinterDataW(printer_, u"DefaultSSL", REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4), 0u);
  EXPECT_FALSE(qx71xpui::IsDefaultSsl(u"Office"));
  EXPECT_TRUE(qx71xpui::IsDefaultSsl(u"Missing"));
}

}  // namespace
