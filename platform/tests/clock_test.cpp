/*
 * Checks a clock moved by hand and the real one through the same calls: sleeping on the first
 * shifts its steady and wall time at once, while on the second it really waits.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

TEST(ManualClock, SleepMovesTimeWithoutWaiting) {
  platform::ManualClock clock;
  const auto start = clock.Now();
  const auto wallStart = clock.WallNow();
  const auto realStart = std::chrono::steady_clock::now();
  clock.SleepFor(30min);
  EXPECT_EQ(clock.Now() - start, 30min);
  EXPECT_EQ(clock.WallNow() - wallStart, 30min);
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, 1min);
}

TEST(ManualClock, TickCountWrapsAt32Bits) {
  platform::ManualClock clock;
  // 2^32 - 1 + 5 is 2^32 + 4 milliseconds, which leaves 4 after the wrap.
  clock.Advance(std::chrono::milliseconds(0xFFFFFFFFull + 5));
  EXPECT_EQ(GetTickCount(clock), 4u);
}

TEST(SystemClock, SleepsForReal) {
  auto& clock = platform::SystemClock();
  const auto start = clock.Now();
  clock.SleepFor(5ms);
  EXPECT_GE(clock.Now() - start, 5ms);
}
