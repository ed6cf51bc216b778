#pragma once

// A RAW job printed on a platform print queue and checked where it lands: the simulator's RAW port.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "devicesim/simulator.h"
#include "platform_testing/spooler_ports.h"

namespace devicesim::testing {

// Prints `job` on the queue `printer` and expects the simulator to receive exactly it as its next
// RAW job.
inline void ExpectQueueJobReachesDevice(Simulator& simulator, const char16_t* printer, const std::string& job) {
  const std::size_t before = simulator.Raw().Jobs().size();
  ASSERT_TRUE(platform_testing::PrintRawJob(printer, job)) << GetLastError();
  ASSERT_TRUE(simulator.Raw().WaitForJobs(before + 1, std::chrono::seconds(30)));
  EXPECT_EQ(simulator.Raw().Jobs().back().bytes, job);
}

}  // namespace devicesim::testing
