// A scan file printed by the scan-to-print monitor's single-file path on a queue of this driver
// reaches the device as one job of one page.
#include <gtest/gtest.h>

#include "copyrelay/print_jobs.h"
#include "devicesim/agent_list.h"
#include "platform/text.h"
#include "platform_testing/fresh_root.h"
#include "raster_testing/raster_queue.h"

namespace {

class ScanPrint : public raster_testing::RasterQueueTest {};

TEST_F(ScanPrint, AScanFileArrivesAsOneJobOfOnePage) {
  Store(*raster_testing::DefaultRecord(), 9);
  const auto folder = platform_testing::CurrentRoot() / "scans";
  std::filesystem::create_directories(folder);
  // A small scan (0.8 x 1.2 inch): stretching a whole page in this build takes about a minute.
  devicesim::DeliverScan(folder, "scan-1-1-A4-3.jpg", devicesim::ScanJpeg(165, 233, 200));
  copyrelay::PrintContext context;
  context.files.program = platform_testing::CurrentRoot() / "Copyrelay" / "Copyrelay";
  copyrelay::PictureJob job;
  ASSERT_TRUE(job.Load((folder / "scan-1-1-A4-3.jpg").string()));
  EXPECT_TRUE(job.Print(platform::WideToAnsi(raster_testing::kQueue), {42, 42, 42, 42}, context));
  const devicesim::ReceivedHostJob received = Job(1);
  EXPECT_EQ(received.pages.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(context.files.TempFolder() / "scan-1-1-A4-3.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder / "scan-1-1-A4-3.jpg"));
}

}  // namespace
