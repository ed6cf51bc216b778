// The direct route against the spooler: when bytes leave, that none is lost, and failures.
#include <gtest/gtest.h>

#include <string>

#include "pclcommon_testing/channel_fixture.h"
#include "pclcommon/layout_spool.h"
#include "platform/spooler_settings.h"

using namespace pcl;

namespace {

using DirectRoute = pcl_testing::ChannelTest;

// Follows bytes along the direct route, where they gather in a buffer of 1000 and leave when it
// fills or is flushed. Letters makes text that runs through 26 characters over and over, so a
// lost, doubled or swapped piece shows in the comparison. Buffered shows what is still held and
// Output what the spooler received, and the tests check both against the bytes written.
std::string Letters(char first, std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(first + i % 26);
  return bytes;
}

TEST_F(DirectRoute, BufferFillsThenSendsAThousandBytes) {
  const std::string held = Letters('a', 990), small = Letters('A', 20), large = Letters('a', 2500);
  DWORD written = 0;
  ASSERT_TRUE(BufferedWrite(channel_.output, printer_, held.data(), 990, &written));
  EXPECT_EQ(written, 990u);
  EXPECT_EQ(channel_.output.count, 990);
  // The first 10 of these bytes fill the buffer from 990 to 1000 and it is sent; the other 10 stay
  // behind.
  ASSERT_TRUE(BufferedWrite(channel_.output, printer_, small.data(), 20, &written));
  EXPECT_EQ(written, 20u);
  EXPECT_EQ(Buffered(), small.substr(10)) << "1000 bytes were sent";

  // With 990 held again, a large write sends the filled buffer and the rest directly.
  ASSERT_TRUE(BufferedWrite(channel_.output, printer_, held.data(), 980, nullptr));
  ASSERT_TRUE(BufferedWrite(channel_.output, printer_, large.data(), 2500, &written));
  EXPECT_EQ(written, 2500u);
  EXPECT_EQ(channel_.output.count, 0) << "the filled buffer and the 2490 bytes after it were sent";
  EXPECT_EQ(Output(), held + small + held.substr(0, 980) + large);
}

TEST_F(DirectRoute, ShortWritesOfTheSpoolerAreContinued) {
  ASSERT_TRUE(platform::SetSpoolerSettings({.writeLimit = 300}));
  const std::string large = Letters('a', 2500), tail = Letters('K', 70);
  // At 300 bytes a call the spooler needs at least nine calls for 2500, and each must resume where
  // the last one stopped.
  ASSERT_TRUE(BufferedWrite(channel_.output, printer_, large.data(), 2500, nullptr));
  ASSERT_TRUE(BufferedWrite(channel_.output, printer_, tail.data(), 70, nullptr));
  // The 70 bytes do not fill the buffer, so only this flush sends them.
  ASSERT_TRUE(FlushToPrinter(channel_.output, printer_));
  EXPECT_EQ(channel_.output.count, 0);
  EXPECT_EQ(Output(), large + tail);
}

TEST_F(DirectRoute, RefusedSendFailsAndEmptiesTheBuffer) {
  const std::string bytes = Letters('a', 1200);
  ASSERT_TRUE(AbortPrinter(printer_));  // the job is gone: the spooler takes nothing more
  EXPECT_FALSE(BufferedWrite(channel_.output, printer_, bytes.data(), 1200, nullptr));
  // Unsent bytes are dropped, so they cannot go out ahead of later ones.
  EXPECT_EQ(channel_.output.count, 0);
  // This succeeds although the job is gone, because ten bytes only reach the buffer; the refusal
  // appears at the flush.
  ASSERT_TRUE(BufferedWrite(channel_.output, printer_, bytes.data(), 10, nullptr));
  EXPECT_FALSE(FlushToPrinter(channel_.output, printer_));
  EXPECT_EQ(channel_.output.count, 0);
  EXPECT_FALSE(WriteDeviceBytes(nullptr, "x", 1));
  EXPECT_FALSE(WriteDeviceBytes(&channel_, nullptr, 1));
}

TEST_F(DirectRoute, DeviceWritesGoToTheBufferWithoutLayout) {
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x1B
  // escape.
  ASSERT_TRUE(WriteDeviceString(&channel_,
                                "\x1B"
                                "E"));
  // Zero bytes count as success here, while the layout route refuses them.
  ASSERT_TRUE(WriteDeviceBytes(&channel_, "", 0));
  EXPECT_EQ(Buffered(),
            "\x1B"
            "E");
}

}  // namespace
