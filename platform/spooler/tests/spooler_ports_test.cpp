/*
 * Checks how ports are added, listed, deleted and queried through the spooler's two port monitors.
 * Requests to a monitor or port go through an Xcv handle, where two results must be told apart:
 * XcvDataW returning TRUE says only that the request was delivered, while status carries the
 * answer. The fixture helpers return that status, so the tests compare it directly. Port names
 * form one space shared by both monitors and matched without case.
 */
#include <gtest/gtest.h>

#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

constexpr const char16_t* kTcp = u"Standard TCP/IP Port";

std::vector<std::pair<std::u16string, std::u16string>> Ports() {
  DWORD returned = 0;
  // Fetch passes on just the three sizing arguments, so the count goes out through the capture;
  // the filling call runs last and leaves the final value.
  const InfoBuffer buffer =
      Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumPortsW(nullptr, 2, b, s, n, &returned); });
  std::vector<std::pair<std::u16string, std::u16string>> ports;
  for (DWORD i = 0; i < returned; ++i)
    ports.emplace_back(buffer.As<PORT_INFO_2W>(i)->pPortName, buffer.As<PORT_INFO_2W>(i)->pMonitorName);
  return ports;
}

// "IPAddress" of a port as the authentication library asks for it: size first, then the text.
std::u16string Address(const std::u16string& port, DWORD& status) {
  const std::u16string name = u",XcvPort " + port;
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, READ_CONTROL};
  // A failed open leaves status as the caller had it and the last error for the caller to read.
  if (!OpenPrinterW(name.c_str(), &xcv, &defaults)) return u"(no open)";
  DWORD needed = 0;
  EXPECT_TRUE(XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status));
  std::u16string text;
  if (status == ERROR_INSUFFICIENT_BUFFER) {
    // The buffer is twice the size reported, so the call must accept more room than it needs. The
    // text is read up to its NUL, which comes from the port or from the zeroed rest.
    std::vector<BYTE> buffer(needed * 2);
    EXPECT_TRUE(XcvDataW(xcv, u"IPAddress", nullptr, 0, buffer.data(), needed * 2, &needed, &status));
    text = reinterpret_cast<const WCHAR*>(buffer.data());
  }
  ClosePrinter(xcv);
  return text;
}

TEST(SpoolerPortsTest, ListsLocalPortsThenStandardTcpIpPortsWithTheirMonitor) {
  ASSERT_EQ(AddLocalPort(u"/tmp/b.prn"), ERROR_SUCCESS);
  ASSERT_EQ(AddTcpPort(u"IP_192.168.0.10", u"192.168.0.10", 9100), ERROR_SUCCESS);
  // FILE: is there without being added. The TCP/IP monitor is listed as TCPMON.DLL, not under the
  // name used to open it.
  const std::vector<std::pair<std::u16string, std::u16string>> expected{
      {u"/tmp/b.prn", u"Local Port"}, {u"FILE:", u"Local Port"}, {u"IP_192.168.0.10", u"TCPMON.DLL"}};
  EXPECT_EQ(Ports(), expected);
  DWORD returned = 0;
  const InfoBuffer one =
      Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return EnumPortsW(nullptr, 1, b, s, n, &returned); });
  EXPECT_EQ(returned, 3u);
  EXPECT_EQ(std::u16string(one.As<PORT_INFO_1W>(1)->pName), u"FILE:");
}

TEST(SpoolerPortsTest, LocalPortMonitorAddsAndDeletesPorts) {
  const std::u16string port = FilePort("job.prn");
  EXPECT_EQ(AddLocalPort(port), ERROR_SUCCESS);
  EXPECT_EQ(AddLocalPort(port), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(AddLocalPort(u"file:"), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(AddLocalPort(u""), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(AddLocalPort(u"bad\nname"), ERROR_INVALID_PARAMETER);

  AddDriver();
  HANDLE printer = AddPrinter(u"P", port);
  const auto remove = [](const std::u16string& name) {
    // The input size is in bytes with the terminating NUL: FILE: takes (5 + 1) * 2 = 12.
    return XcvMonitor(u"Local Port", u"DeletePort", name.c_str(), static_cast<DWORD>((name.size() + 1) * 2));
  };
  EXPECT_EQ(remove(port), ERROR_BUSY);  // the printer still prints to it
  EXPECT_TRUE(DeletePrinter(printer));
  ClosePrinter(printer);
  EXPECT_EQ(remove(port), ERROR_SUCCESS);
  EXPECT_EQ(remove(port), ERROR_UNKNOWN_PORT);
  EXPECT_EQ(remove(u"FILE:"), ERROR_ACCESS_DENIED);

  // Without the right to administer the server the monitor refuses.
  HANDLE xcv = nullptr;
  // Null defaults ask for no administer right. The open still succeeds; the refusal arrives in
  // status.
  ASSERT_TRUE(OpenPrinterW(u",XcvMonitor Local Port", &xcv, nullptr));
  DWORD needed = 0, status = 0;
  EXPECT_TRUE(XcvDataW(xcv, u"AddPort", reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * 2), nullptr, 0, &needed, &status));
  EXPECT_EQ(status, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(XcvDataW(xcv, u"NoSuchCall", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(status, ERROR_NOT_SUPPORTED);
  ClosePrinter(xcv);
  EXPECT_FALSE(OpenPrinterW(u",XcvMonitor No Such Monitor", &xcv, nullptr));
}

TEST(SpoolerPortsTest, StandardTcpIpMonitorTakesThePortRecordAndAnswersDuplicatesWith183) {
  EXPECT_EQ(AddTcpPort(u"IP_10.0.0.5", u"10.0.0.5", 9100), ERROR_SUCCESS);
  EXPECT_EQ(AddTcpPort(u"ip_10.0.0.5", u"10.0.0.6", 9100), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(AddTcpPort(u"FILE:", u"10.0.0.6", 9100), ERROR_ALREADY_EXISTS);

  // Each row breaks one field of an otherwise valid record, so a wrong answer can be traced to
  // that field.
  struct Case {
    const char* what;
    void (*spoil)(PORT_DATA_1&);
  } bad[] = {
      {"version", [](PORT_DATA_1& d) { d.dwVersion = 2; }},
      {"size", [](PORT_DATA_1& d) { d.cbSize = 100; }},
      {"protocol", [](PORT_DATA_1& d) { d.dwProtocol = 3; }},
      {"port number", [](PORT_DATA_1& d) { d.dwPortNumber = 0; }},
      {"no address", [](PORT_DATA_1& d) { std::memset(d.sztHostAddress, 0, sizeof d.sztHostAddress); }},
      {"unterminated host",
       [](PORT_DATA_1& d) { std::fill(std::begin(d.sztHostAddress), std::end(d.sztHostAddress), u'a'); }},
      {"empty name", [](PORT_DATA_1& d) { d.sztPortName[0] = 0; }},
  };
  for (const auto& c : bad) {
    PORT_DATA_1 data = PortData(u"IP_10.0.0.7", u"10.0.0.7", 9100);
    c.spoil(data);
    EXPECT_EQ(XcvMonitor(kTcp, u"AddPort", &data, sizeof data), ERROR_INVALID_PARAMETER) << c.what;
  }
  const PORT_DATA_1 data = PortData(u"IP_10.0.0.7", u"10.0.0.7", 9100);
  // The record is valid and its cbSize is full, yet an input one byte short is refused, so the
  // passed size counts too.
  EXPECT_EQ(XcvMonitor(kTcp, u"AddPort", &data, sizeof data - 1), ERROR_INVALID_PARAMETER);
}

TEST(SpoolerPortsTest, AStandardPortAnswersItsAddressAfterASizeQuery) {
  ASSERT_EQ(AddTcpPort(u"IP_192.168.1.20", u"192.168.1.20", 9100), ERROR_SUCCESS);
  // The first name is a prefix of this one, so a lookup by prefix could return the wrong address.
  ASSERT_EQ(AddTcpPort(u"IP_192.168.1.20_2", u"printer.example", 9100), ERROR_SUCCESS);
  DWORD status = 0;
  EXPECT_EQ(Address(u"IP_192.168.1.20", status), u"192.168.1.20");
  EXPECT_EQ(status, ERROR_SUCCESS);
  EXPECT_EQ(Address(u"IP_192.168.1.20_2", status), u"printer.example");  // only the exact name qualifies
  EXPECT_EQ(Address(u"FILE:", status), u"");
  EXPECT_EQ(status, ERROR_NOT_SUPPORTED);
  EXPECT_EQ(Address(u"IP_1.2.3.4", status), u"(no open)");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

}  // namespace
