// The watchdog's time limits and the progress the dialog shows, on a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "connection_state.h"
#include "http_date.h"
#include "platform/clock.h"
#include "session_watchdog.h"
#include "tavxwire/tavxwire.h"

namespace xwire {
namespace {

using std::chrono::milliseconds;

// Time moves only when a test advances the clock, so limits can be checked to the millisecond. The
// clock is declared first because the state is built on it.
class WatchdogTest : public ::testing::Test {
 protected:
  platform::ManualClock clock_;
  std::shared_ptr<ConnectionState> state_ = std::make_shared<ConnectionState>(clock_);

  // Replaces the session in the shared state. The former one is destroyed, so a reference from an
  // earlier call must not be used afterwards.
  CInternetSessionEx& Open() {
    state_->session = std::make_unique<CInternetSessionEx>(clock_);
    return *state_->session;
  }
};

TEST_F(WatchdogTest, ConnectingGetsTheConnectTimeForEveryTry) {
  state_->connectTimeout = 5000;
  state_->connectRetries = 2;
  CInternetSessionEx& session = Open();
  session.Progress().Notify(kStatusConnecting, GetTickCount(clock_));
  // Two retries make three tries of 5000 ms, so 15000 ms is the limit. Reaching it exactly is
  // still allowed; one millisecond more ends the session.
  clock_.Advance(milliseconds(15000));
  EXPECT_FALSE(CheckSessionTime(*state_));
  clock_.Advance(milliseconds(1));
  EXPECT_TRUE(CheckSessionTime(*state_));
  EXPECT_EQ(state_->error, HTTPXML_ERROR_TIMEOUT);
  EXPECT_TRUE(session.IsClosed());
}

TEST_F(WatchdogTest, SendingAndReceivingHaveTheirOwnLimits) {
  state_->sendTimeout = 300;
  state_->receiveTimeout = 900;
  CInternetSessionEx& session = Open();
  session.Progress().Notify(kStatusSending, GetTickCount(clock_));
  clock_.Advance(milliseconds(301));
  EXPECT_TRUE(CheckSessionTime(*state_));

  // Cleared because a recorded error stays in place and would carry over to the next session.
  state_->error = 0;
  CInternetSessionEx& next = Open();
  next.Progress().Notify(kStatusReceiving, GetTickCount(clock_));
  clock_.Advance(milliseconds(600));
  // Every piece that arrives is activity: a download that keeps coming never times out.
  next.Progress().lastActivity = GetTickCount(clock_);
  // Now 1200 ms have passed since receiving began, but only 600 since the last activity, which is
  // below the limit of 900.
  clock_.Advance(milliseconds(600));
  EXPECT_FALSE(CheckSessionTime(*state_));
  clock_.Advance(milliseconds(301));
  EXPECT_TRUE(CheckSessionTime(*state_));
}

// A clock on which the session's own thread stamps its activity right after every reading, a
// millisecond on, as it may do while the watchdog checks.
class StampingClock : public platform::Clock {
 public:
  explicit StampingClock(platform::ManualClock& inner) : inner_(inner) {}
  std::chrono::steady_clock::time_point Now() override {
    // The reading is taken before the clock moves on, so the stamp made below is one millisecond
    // later than the time returned to the caller.
    const auto now = inner_.Now();
    inner_.Advance(milliseconds(1));
    // Stamps with the inner clock; going through this one would call Now again without end.
    if (progress) progress->Notify(progress->lastStatus, GetTickCount(inner_));
    return now;
  }
  std::chrono::system_clock::time_point WallNow() override { return inner_.WallNow(); }
  void SleepFor(Duration duration) override { inner_.SleepFor(duration); }

  // Null until a test sets it, and readings before that move the clock without stamping.
  SessionProgress* progress = nullptr;

 private:
  platform::ManualClock& inner_;
};

TEST_F(WatchdogTest, ActivityStampedWhileTheWatchdogChecksIsNoWait) {
  // Only the state reads this clock; the session keeps the plain one. The check therefore sees
  // activity one millisecond in its future, and an unsigned difference of -1 would look like an
  // enormous wait.
  StampingClock stamping(clock_);
  ConnectionState state(stamping);
  state.session = std::make_unique<CInternetSessionEx>(clock_);
  SessionProgress& progress = state.session->Progress();
  progress.Notify(kStatusConnecting, GetTickCount(clock_));
  stamping.progress = &progress;
  EXPECT_FALSE(CheckSessionTime(state));
  EXPECT_EQ(state.error, 0);
  EXPECT_FALSE(state.session->IsClosed());
}

TEST_F(WatchdogTest, AnEarlierErrorIsKept) {
  state_->receiveTimeout = 10;
  Open().Progress().Notify(kStatusReceiving, GetTickCount(clock_));
  state_->RecordError(HTTPXML_ERROR_CANCELLED);
  clock_.Advance(milliseconds(11));
  // The check still reports that the time is up, but the cancellation recorded first remains the
  // session's error.
  EXPECT_TRUE(CheckSessionTime(*state_));
  EXPECT_EQ(state_->error, HTTPXML_ERROR_CANCELLED);
}

TEST_F(WatchdogTest, AWatchEndsWhenItFiresOrTheSessionGoes) {
  state_->receiveTimeout = 50;
  Open().Progress().Notify(kStatusReceiving, GetTickCount(clock_));
  SessionWatchdog watchdog(state_, milliseconds(1));
  watchdog.Watch({});
  EXPECT_TRUE(watchdog.Watching());
  clock_.Advance(milliseconds(51));
  // The watchdog's thread runs in real time while the limit counts on the manual clock, so the
  // test gives it up to 5000 short sleeps to notice.
  for (int i = 0; i < 5000 && watchdog.Watching(); ++i) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_FALSE(watchdog.Watching());
  EXPECT_EQ(state_->error, HTTPXML_ERROR_TIMEOUT);

  // The next session is watched by the same thread.
  state_->error = 0;
  Open().Progress().Notify(kStatusReceiving, GetTickCount(clock_));
  watchdog.Watch({});
  EXPECT_TRUE(watchdog.Watching());
  {
    // The watchdog's thread may be looking at the session at this moment, so it is removed under
    // the state's lock.
    std::lock_guard lock(state_->lock);
    state_->session.reset();
  }
  for (int i = 0; i < 5000 && watchdog.Watching(); ++i) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_FALSE(watchdog.Watching());
  // A session that goes away ends the watch without counting as a timeout.
  EXPECT_EQ(state_->error, 0);

  // Long after, when the thread has parked, a watch wakes it.
  std::this_thread::sleep_for(milliseconds(50));
  Open().Progress().Notify(kStatusReceiving, GetTickCount(clock_));
  watchdog.Watch({});
  clock_.Advance(milliseconds(51));
  for (int i = 0; i < 5000 && watchdog.Watching(); ++i) std::this_thread::sleep_for(milliseconds(1));
  EXPECT_FALSE(watchdog.Watching());
  EXPECT_EQ(state_->error, HTTPXML_ERROR_TIMEOUT);
}

TEST_F(WatchdogTest, TheBarShowsUploadThenDownload) {
  SessionProgress progress;
  EXPECT_EQ(ProgressPercent(progress), 0);
  progress.uploadTotal = 1000;
  progress.uploadDone = 500;
  // The upload fills the first half of the bar: 500 of 1000 is half of 50, so 25.
  EXPECT_EQ(ProgressPercent(progress), 25);
  // Receiving starts the second half at 50, even though the upload counter stands at 500 of 1000.
  progress.Notify(kStatusReceiving, 0);
  EXPECT_EQ(ProgressPercent(progress), 50) << "no content length yet";
  progress.downloadTotal = 4000;
  progress.downloadDone = 2000;
  EXPECT_EQ(ProgressPercent(progress), 75);
  // More bytes than announced would give 50 + 112, so the result is capped at 100.
  progress.downloadDone = 9000;
  EXPECT_EQ(ProgressPercent(progress), 100);
}

TEST(HttpDateTest, DateHeaderAndKeyTextDescribeTheSameSecond) {
  // 26 April 2012, 01:36:34 GMT.
  const auto when = std::chrono::system_clock::from_time_t(1335404194);
  EXPECT_EQ(HttpDateText(when), "Thu, 26 Apr 2012 01:36:34 GMT");
  // The key text orders the fields as second, hour, month, year, day and minute: 34 01 04 2012 26
  // 36.
  EXPECT_EQ(RequestDateKeyText(when), "34010420122636");
}

}  // namespace
}  // namespace xwire
