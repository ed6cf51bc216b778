// The fax driver end to end with a stand-in of the fax send program: a document printed to a fax
// queue on the device simulator, answered slowly or not at all. The program itself answers in its
// own tests (apps/faxsend/tests/driver_send_test.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "devicesim/received_host_job.h"
#include "raster_testing/fax_queue.h"
#include "platform/spooler.h"
#include "platform_testing/fresh_root.h"

namespace {

using raster_testing::kBoxPage;

// The fax queue with the fax send program's stand-in beside the driver, for what the program
// itself never does: a reply that comes slowly, or none at all.
class FaxPrint : public raster_testing::FaxQueueTest {
 protected:
  void SetUp() override {
    FaxQueueTest::SetUp();
    PlaceFaxProgram(platform_testing::BinaryFolder() / "faxsend_double");
  }

  void Scenario(const std::string& text) { std::ofstream(DriverFolder() / "QX71xFax.scenario") << text; }
};

TEST_F(FaxPrint, ASlowReplyIsReadWholeWhateverItsWrites) {
  Store(true);
  StoreDeviceUser();
  Scenario("reply = slow\ndelay_ms = 2\nfax = 0123\nto = ann@example.com\n");
  Print(kBoxPage);
  const std::string raw = RawJob();
  EXPECT_NE(raw.find("@PJL SET FAXNUMBER=0123\r\n@PJL SET MAILADDRESS=TO:ann@example.com\r\n"), std::string::npos)
      << raw.substr(0, 600);
  const devicesim::ReceivedHostJob job = devicesim::DecodeHostJob(raw, GetDevice().Snapshot());
  EXPECT_EQ(job.digest, devicesim::DigestCheck::Match);
  EXPECT_EQ(job.pages.size(), 1u);
}

TEST_F(FaxPrint, AProgramThatEndsWithoutAReplyCancelsTheJob) {
  Store(true);
  StoreDeviceUser();
  Scenario("reply = none\n");
  EXPECT_THROW(Print(kBoxPage), std::exception);
  // Nothing reached the device, and the spooler keeps no job.
  EXPECT_FALSE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(2)));
  DWORD needed = 0, count = 0;
  EnumJobsW(printer_, 0, 10, 1, nullptr, 0, &needed, &count);
  EXPECT_EQ(count, 0u);
}

}  // namespace
