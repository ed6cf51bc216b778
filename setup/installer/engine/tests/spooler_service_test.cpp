// Stopping and starting the print spooler, on the platform's service control and a clock that
// only moves when slept on.
#include "rollout/spooler_service.h"

#include <gtest/gtest.h>

#include "platform/error.h"

namespace rollout {
namespace {

using std::chrono::milliseconds;

struct Fixture {
  platform::ManualClock clock;
  SpoolerService spooler{clock};
  std::chrono::steady_clock::time_point start = clock.Now();
  milliseconds Slept() { return std::chrono::duration_cast<milliseconds>(clock.Now() - start); }
};

TEST(SpoolerServiceTest, WithoutOpenNothingIsControlled) {
  Fixture f;
  EXPECT_EQ(f.spooler.Stop(), E_HANDLE);
  EXPECT_EQ(f.spooler.Start(), E_HANDLE);
  ASSERT_EQ(f.spooler.Open(), S_OK);
  f.spooler.Close();
  EXPECT_EQ(f.spooler.Stop(), E_HANDLE);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_RUNNING);
}

TEST(SpoolerServiceTest, StopsAndStartsAtOnce) {
  Fixture f;
  ASSERT_EQ(f.spooler.Open(), S_OK);
  EXPECT_EQ(f.spooler.Stop(), S_OK);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_STOPPED);
  EXPECT_EQ(f.spooler.Start(), S_OK);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_RUNNING);
  EXPECT_EQ(f.Slept(), milliseconds(0));
}

TEST(SpoolerServiceTest, AStoppedSpoolerIsLeftAlone) {
  ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_STOPPED));
  // A stop sent now would fail (the service is not active) and every retry would follow.
  Fixture f;
  ASSERT_EQ(f.spooler.Open(), S_OK);
  EXPECT_EQ(f.spooler.Stop(), S_OK);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_STOPPED);
  EXPECT_EQ(f.Slept(), milliseconds(0));
}

TEST(SpoolerServiceTest, APendingSpoolerIsWaitedForByItsWaitHint) {
  // Three queries answer "pending" with a hint of 250 ms; a hint below 100 ms sleeps 100.
  const struct {
    DWORD hint;
    milliseconds slept;
  } cases[] = {{250, milliseconds(750)}, {20, milliseconds(300)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_RUNNING));
    ASSERT_TRUE(platform::HoldSpoolerServicePending(3, c.hint));
    Fixture f;
    ASSERT_EQ(f.spooler.Open(), S_OK);
    EXPECT_EQ(f.spooler.Stop(), S_OK);
    EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_STOPPED);
    EXPECT_EQ(f.Slept(), c.slept);
    const milliseconds stopped = f.Slept();
    EXPECT_EQ(f.spooler.Start(), S_OK);
    EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_RUNNING);
    EXPECT_EQ(f.Slept() - stopped, c.slept);
  }

  // A stop already pending is not sent again, only waited for.
  ASSERT_TRUE(platform::HoldSpoolerServicePending(2, 500));
  ASSERT_TRUE(platform::SetSpoolerServiceState(SERVICE_STOP_PENDING));
  Fixture f;
  ASSERT_EQ(f.spooler.Open(), S_OK);
  EXPECT_EQ(f.spooler.Stop(), S_OK);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_STOPPED);
  // The stop step's query is the first pending answer, the wait's first query the second.
  EXPECT_EQ(f.Slept(), milliseconds(500));
}

TEST(SpoolerServiceTest, PassingTheLimitFailsAfterEveryAttempt) {
  ASSERT_TRUE(platform::HoldSpoolerServicePending(0xFFFFFFFF, 1000));
  Fixture f;
  f.spooler.waitLimit = 8000;
  f.spooler.retryCount = 1;
  ASSERT_EQ(f.spooler.Open(), S_OK);
  EXPECT_EQ(f.spooler.Stop(), E_FAIL);
  EXPECT_EQ(platform::SpoolerServiceState(), SERVICE_STOP_PENDING);
  // Each attempt sleeps while the time slept is not above 8000 ms: nine sleeps of 1000 ms.
  EXPECT_EQ(f.Slept(), milliseconds(2 * 9000));
}

}  // namespace
}  // namespace rollout
