// The device address of a queue from its port, for the three kinds of port.
#include <gtest/gtest.h>

#include "platform/error.h"
#include "ugate_testing/ugate_testing.h"

using namespace ugate_testing;

namespace {

class QueueAddressTest : public UgateFixture {
 protected:
  // A failed call gives \"(none)\", which no address can equal, so a test can compare both
  // outcomes as text. The buffer holds 64 characters and its size is passed in bytes, 128.
  std::u16string Address(const std::u16string& queue) {
    WCHAR buffer[64] = {};
    DWORD needed = 0;
    if (!ugate_->W().GetPrinterAddress(queue.c_str(), buffer, sizeof buffer, &needed)) return u"(none)";
    return buffer;
  }
  BOOL SupportedEx(const std::u16string& queue, DWORD flags, WORD kinds) {
    const AuthenticationPrinterExW ex{flags, queue.c_str(), kinds, 0};
    return ugate_->Get<decltype(IsSupportedPrinterExW)>("IsSupportedPrinterExW")(&ex);
  }
};

TEST_F(QueueAddressTest, EachPortKindGivesItsAddressAndKind) {
  AddTcpPort(u"IP_192.168.0.10", u"192.168.0.10");
  AddTcpPort(u"IP_192.168.0.10_1", u"10.1.2.3");  // a longer name that begins like the first
  // For this port and the next the address is part of the port's name: what stands between the
  // slashes and the port number or share name.
  AddLocalPort(u"HTTP://127.0.0.1:8080/printers/mfp");
  AddPortValue(u"\\\\127.0.0.1\\mfp");
  AddQueue(u"tcp", u"IP_192.168.0.10");
  AddQueue(u"tcp2", u"IP_192.168.0.10_1");
  AddQueue(u"http", u"HTTP://127.0.0.1:8080/printers/mfp");
  AddQueue(u"unc", u"\\\\127.0.0.1\\mfp");
  AddQueue(u"file", u"FILE:");

  EXPECT_EQ(Address(u"tcp"), u"192.168.0.10");
  EXPECT_EQ(Address(u"tcp2"), u"10.1.2.3");
  EXPECT_EQ(Address(u"http"), u"127.0.0.1");
  EXPECT_EQ(Address(u"unc"), u"127.0.0.1");
  EXPECT_EQ(Address(u"file"), u"(none)");
  EXPECT_FALSE(ugate_->W().IsSupportedPrinter(u"file"));
  EXPECT_TRUE(ugate_->W().IsSupportedPrinter(u"unc"));
  EXPECT_TRUE(ugate_->A().IsSupportedPrinter("tcp"));

  const struct {
    const char16_t* queue;
    WORD kind;
  } kinds[] = {{u"tcp", PORTKIND_TCPMON}, {u"http", PORTKIND_HTTP}, {u"unc", PORTKIND_UNC}};
  for (const auto& k : kinds) {
    EXPECT_TRUE(SupportedEx(k.queue, AUTHEX_CHECK_PORT_KIND, k.kind));
    // 7 & ~kind leaves the other kinds: a kind of 2, for example, leaves 5. With the queue's own
    // kind taken out, the check must refuse it.
    EXPECT_FALSE(SupportedEx(k.queue, AUTHEX_CHECK_PORT_KIND, static_cast<WORD>(7 & ~k.kind)));
    EXPECT_TRUE(SupportedEx(k.queue, AUTHEX_SECURE_OFF, 0));  // kinds not checked without the flag
  }
}

TEST_F(QueueAddressTest, BufferSizesAreReportedAndRespected) {
  AddTcpPort(u"IP_192.168.0.10", u"192.168.0.10");
  AddQueue(u"tcp", u"IP_192.168.0.10");
  WCHAR small[2] = {u'#', u'#'};
  DWORD needed = 0;
  // 4 bytes hold two characters, but the address needs (12 + 1) * 2 = 26 with its terminator. The
  // call reports 26, leaves the buffer as it was and sets no last error, so the caller learns the
  // reason from `needed`.
  EXPECT_FALSE(ugate_->W().GetPrinterAddress(u"tcp", small, 4, &needed));
  EXPECT_EQ(needed, 26u);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(small[0], u'#');
  // A null buffer of size 0 asks for the size only and succeeds.
  EXPECT_TRUE(ugate_->W().GetPrinterAddress(u"tcp", nullptr, 0, &needed));
  EXPECT_EQ(needed, 26u);

  // The ANSI form counts one byte a character: 13 is an exact fit, and 12 is refused because the
  // terminator would not fit.
  char ansi[13] = {};
  EXPECT_TRUE(ugate_->A().GetPrinterAddress("tcp", ansi, sizeof ansi, &needed));
  EXPECT_EQ(needed, 13u);
  EXPECT_STREQ(ansi, "192.168.0.10");
  EXPECT_FALSE(ugate_->A().GetPrinterAddress("tcp", ansi, 12, &needed));
}

}  // namespace
