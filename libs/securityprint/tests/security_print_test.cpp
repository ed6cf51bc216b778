// The security print test end to end: Toolface loaded by name, the spooler stand-in, the test page
// through the replaceable runner, and the simulator's RAW port.
#include <gtest/gtest.h>

#include <cstring>

#include "devicesim_testing/simulator_fixture.h"
#include "platform/launcher.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/spooler_test_page.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "platform_testing/spooler_ports.h"
#include "securityprint/toolface.h"

namespace {

const std::string kUel = "\x1b%-12345X";
// This job already has a SECURITY line, placed after ENTER LANGUAGE, so it tests the replacing of
// a value; kPclJob has none and tests the insertion of one.
const std::string kGdiJob = kUel + "@PJL JOB\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET SECURITY = OFF\r\nPAGES";
// The literal is split after \x1b because a hex escape takes in the hex digits that follow it, and
// the E would become part of the number.
const std::string kPclJob = kUel +
                            "@PJL JOB\r\n@PJL ENTER LANGUAGE = PCL\r\n\x1b"
                            "E page";

// A failed ASSERT returns from this helper alone: the test is marked as failed, but SetUp goes on
// to its next line.
void SetDword(HKEY key, const char16_t* name, DWORD value) {
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), 0);
}

// Gives each test a loaded Toolface, registry settings that point it at the simulator, one
// installed printer and a scripted runner. Tests call Toolface through testA_ and testW_, read
// what arrived with Received and check the clean-up with ExpectNothingLeft.
class SecurityPrintTest : public devicesim::testing::SimulatorFixture {
 protected:
  // The settings are written after the library is loaded but before a test body calls it. A failed
  // ASSERT directly in SetUp makes gtest skip the body, so the bodies use testA_ and testW_
  // without a check.
  void SetUp() override {
    SimulatorFixture::SetUp();
    toolface_ = platform::Library::LoadFrom(platform_testing::BinaryFolder(), "Toolface.dll");
    ASSERT_TRUE(toolface_);
    testA_ = toolface_.Bind<PFN_TestSecurityPrintA>("TestSecurityPrintA");
    testW_ = toolface_.Bind<PFN_TestSecurityPrintW>("TestSecurityPrintW");
    ASSERT_TRUE(testA_ && testW_);

    // Short waits, and the simulator's RAW port in place of 9100.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pellan\\Toolface", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              0);
    SetDword(key, u"RawPort", Sim().RawPortNumber());
    SetDword(key, u"WaitTimeout", 300);
    SetDword(key, u"PollInterval", 10);
    SetDword(key, u"SendTimeout", 5);
    RegCloseKey(key);

    // A driver and a printer on a Standard TCP/IP port of its own.
    std::u16string name = u"Secure Driver", env = u"", file = u"drv.so";
    DRIVER_INFO_3W driver{3,           name.data(), env.data(), file.data(), file.data(),
                          file.data(), nullptr,     nullptr,    nullptr,     nullptr};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    // The printer's own port has an address reserved for documentation, not the simulator's. A job
    // that reaches the simulator has therefore gone to the host passed to the Toolface call.
    ASSERT_EQ(platform_testing::AddStandardTcpPort(u"IP_192.0.2.7", u"192.0.2.7"), 0u);
    std::u16string printer = u"Secure Printer", port = u"IP_192.0.2.7";
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pPortName = port.data();
    info.pDriverName = name.data();
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr);
    ClosePrinter(added);

    // rundll32 printui.dll,PrintUIEntry does what the stand-in does.
    runner_.SetAnswer([](const platform::LaunchRequest& request) -> std::optional<int> {
      if (request.program != "rundll32") return std::nullopt;
      return platform::RunPrintUiEntry(request.arguments);
    });
  }

  void TearDown() override {
    toolface_.Free();
    SimulatorFixture::TearDown();
  }

  // Asks twice: the first call has no buffer and only reports the size in needed, the second fills
  // the buffer. pPortName points into that buffer, so the return copies the text before the buffer
  // is freed.
  std::u16string PrinterPort() {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(u"Secure Printer", &printer, nullptr));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed));
    ClosePrinter(printer);
    return reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->pPortName;
  }

  // The printer is back on its own port, and no job port or job file is left.
  void ExpectNothingLeft() {
    EXPECT_EQ(PrinterPort(), u"IP_192.0.2.7");
    DWORD needed = 0, returned = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &returned);
    EXPECT_TRUE(EnumPortsW(nullptr, 1, std::vector<BYTE>(needed).data(), needed, &needed, &returned));
    // A job port left behind would make this 3.
    EXPECT_EQ(returned, 2u);  // FILE: and the printer's own
    const auto temp = platform::KnownFolder(platform::Folder::Temp);
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << temp;
  }

  // If no job arrives within 30 seconds, the wait is reported as a failure and an empty string
  // comes back, so back() is not called on an empty list.
  std::string Received() {
    EXPECT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(30)));
    const auto jobs = Sim().Raw().Jobs();
    return jobs.empty() ? std::string() : jobs.back().bytes;
  }

  platform::ScriptedRunner runner_;
  // Built from runner_, so it must be declared after it: members are destroyed in reverse order,
  // and runner_ has to outlive it.
  platform::ScopedRunner scoped_{runner_};
  platform::Library toolface_;
  PFN_TestSecurityPrintA testA_ = nullptr;
  PFN_TestSecurityPrintW testW_ = nullptr;
};

TEST_F(SecurityPrintTest, AHostRenderedTestPageReachesTheDeviceAsASecureJob) {
  platform::ScopedTestPageSource page([](const platform::TestPageInfo&) { return kGdiJob; });
  ASSERT_TRUE(testA_("127.0.0.1", "Secure Printer", "alice"));
  // OFF becomes ON with a trailing space, three characters for three, and the user name follows on
  // a line of its own.
  EXPECT_EQ(Received(), kUel +
                            "@PJL JOB\r\n@PJL ENTER LANGUAGE = GDIP\r\n@PJL SET SECURITY = ON \r\n"
                            "@PJL SET USERNAME = \"alice\"\r\nPAGES");
  const auto requests = runner_.Requests();
  ASSERT_FALSE(requests.empty());
  const std::vector<std::string> arguments{"printui.dll,PrintUIEntry", "/k", "/n", "Secure Printer"};
  EXPECT_EQ(requests[0].arguments, arguments);
  ExpectNothingLeft();
}

TEST_F(SecurityPrintTest, APclTestPageGetsSecurityBeforeItsLanguageAndTheWideFormWorksAlike) {
  platform::ScopedTestPageSource page([](const platform::TestPageInfo&) { return kPclJob; });
  // The user name goes into a PJL value: its quote and line ends are replaced.
  ASSERT_TRUE(testW_(u"127.0.0.1", u"Secure Printer", u"eve\"\r\n@PJL SET COPIES = 99"));
  const auto header = Sim().Raw().Jobs();
  // The quote, the CR and the LF after eve each become an underscore, three in all, so the COPIES
  // text stays inside the user name.
  EXPECT_EQ(Received(),
            kUel +
                "@PJL JOB\r\n@PJL SET SECURITY = ON\r\n@PJL SET USERNAME = \"eve___@PJL SET COPIES = 99\"\r\n"
                "@PJL ENTER LANGUAGE = PCL\r\n\x1b"
                "E page");
  const std::vector<std::string> lines{"@PJL JOB", "@PJL SET SECURITY = ON",
                                       "@PJL SET USERNAME = \"eve___@PJL SET COPIES = 99\"",
                                       "@PJL ENTER LANGUAGE = PCL"};
  EXPECT_EQ(Sim().Raw().Jobs().back().pjlHeader, lines);
  ExpectNothingLeft();
}

// Each case fails at its own step, with a runner of its own; the cases after the test page's
// step show that they got past it.
TEST_F(SecurityPrintTest, FailuresEndWithFalseAndLeaveThePrinterAsItWas) {
  // pagePrinted tells whether the case gets as far as rundll32: the missing printer stops before
  // it, the unresolved host only after the page was printed.
  const struct {
    const char* what;
    std::string page;
    const char* host;
    const char* printer;
    bool stopDevice;
    bool runnerFails;
    bool pagePrinted;
  } cases[] = {
      {"a job without ENTER LANGUAGE",
       kUel + "@PJL JOB\r\n\x1b"
              "E page",
       "127.0.0.1", "Secure Printer", false, false, true},
      {"a printer that does not exist", kPclJob, "127.0.0.1", "No Such Printer", false, false, false},
      {"a host that does not resolve", kPclJob, "no-such-host.invalid", "Secure Printer", false, false, true},
      {"the test page cannot be started", kPclJob, "127.0.0.1", "Secure Printer", false, true, false},
      {"a device that refuses the connection", kPclJob, "127.0.0.1", "Secure Printer", true, false, true},
  };
  for (const auto& c : cases) {
    platform::ScopedTestPageSource page([&](const platform::TestPageInfo&) { return c.page; });
    platform::ScriptedRunner runner;
    int printed = 0;
    runner.SetAnswer([&](const platform::LaunchRequest& request) -> std::optional<int> {
      if (c.runnerFails || request.program != "rundll32") return std::nullopt;
      // Counted after the early return, so a runner that refuses leaves printed at 0; its request
      // list then has to show that a start was tried.
      ++printed;
      return platform::RunPrintUiEntry(request.arguments);
    });
    platform::ScopedRunner scoped(runner);
    // The loop does not start the simulator again, so this case has to stay last in the table.
    if (c.stopDevice) Sim().Stop();
    EXPECT_FALSE(testA_(c.host, c.printer, "alice")) << c.what;
    EXPECT_EQ(printed > 0, c.pagePrinted) << c.what;
    if (c.runnerFails) {
      EXPECT_FALSE(runner.Requests().empty()) << c.what;
    }
    ExpectNothingLeft();
  }
  EXPECT_TRUE(Sim().Raw().Jobs().empty());
  EXPECT_FALSE(testA_(nullptr, "Secure Printer", "alice"));
  EXPECT_FALSE(testA_("127.0.0.1", nullptr, "alice"));
}

}  // namespace
