// Jobs on a Standard TCP/IP port reach a RAW listener over a real socket.
#include <gtest/gtest.h>

#include "platform/spooler_settings.h"
#include "raw_listener.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

class SpoolerRawDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDriver();
    // Short waits: a device that does not answer fails the job at once.
    ASSERT_TRUE(platform::SetSpoolerSettings({.connectTimeoutMs = 2000, .sendTimeoutMs = 300}));
  }

  HANDLE PrinterOnPort(std::uint16_t port) {
    EXPECT_EQ(AddTcpPort(u"IP_127.0.0.1", u"127.0.0.1", port), ERROR_SUCCESS);
    return AddPrinter(u"Device", u"IP_127.0.0.1");
  }

  DWORD JobStatus(HANDLE printer, DWORD id) {
    const InfoBuffer info = Fetch([&](LPBYTE b, DWORD s, LPDWORD n) { return GetJobW(printer, id, 1, b, s, n); });
    return info.As<JOB_INFO_1W>()->Status;
  }

  RawListener device_;
};

TEST_F(SpoolerRawDeliveryTest, AJobReachesTheDeviceWholeWithItsPjlHeader) {
  HANDLE printer = PrinterOnPort(device_.Port());
  const std::string job =
      "\x1b%-12345X@PJL JOB NAME=\"T\"\r\n@PJL SET USERNAME = \"alice\"\r\n@PJL ENTER LANGUAGE = PCL\r\n" +
      std::string(300000, 'p') + "\x1b%-12345X";
  PrintJob(printer, job);
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  ASSERT_TRUE(device_.WaitForJobs(1, std::chrono::seconds(30)));
  const auto jobs = device_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].bytes, job);
  EXPECT_EQ(jobs[0].peer.rfind("127.0.0.1:", 0), 0u);
  ClosePrinter(printer);
}

TEST_F(SpoolerRawDeliveryTest, ADeviceThatMisbehavesFailsTheJobWithAClearError) {
  struct Case {
    const char* what;
    RawListener::Behaviour behaviour;
    bool stopped;  // no one listens any more
    DWORD error;
  } cases[] = {
      {"never reads", RawListener::Behaviour::NeverRead, false, ERROR_SEM_TIMEOUT},
      {"closes early", RawListener::Behaviour::CloseAtOnce, false, ERROR_NETNAME_DELETED},
      {"refuses", RawListener::Behaviour::Receive, true, ERROR_CONNECTION_REFUSED},
  };
  HANDLE printer = PrinterOnPort(device_.Port());
  const std::string big(16u << 20, 'x');  // more than the socket buffers hold
  for (const auto& c : cases) {
    device_.SetBehaviour(c.behaviour);
    if (c.stopped) device_.Stop();
    const DWORD id = PrintJob(printer, big);
    EXPECT_FALSE(EndDocPrinter(printer)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(JobStatus(printer, id), JOB_STATUS_ERROR) << c.what;
    ASSERT_TRUE(SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE));
  }
  EXPECT_TRUE(device_.Jobs().empty());
  EXPECT_TRUE(std::filesystem::is_empty(Root() / "spooler" / "PRINTERS"));
  ClosePrinter(printer);
}

TEST_F(SpoolerRawDeliveryTest, AHostThatDoesNotResolveFailsTheJob) {
  ASSERT_EQ(AddTcpPort(u"Nowhere", u"no-such-host.invalid", 9100), ERROR_SUCCESS);
  HANDLE printer = AddPrinter(u"Nowhere", u"Nowhere");
  const DWORD id = PrintJob(printer, "data");
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_BAD_NET_NAME);
  EXPECT_EQ(JobStatus(printer, id), JOB_STATUS_ERROR);
  ClosePrinter(printer);
}

}  // namespace
