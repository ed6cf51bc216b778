/*
 * Checks the raw printing port at three levels: the PJL header parser on plain strings, the
 * running port fed through real TCP connections, and Bind and Start on their own. The fixtures
 * override Options to shrink the limits, so that cutting, time-outs and dropping of old jobs
 * happen within a second or so. Connections are handled apart from the test's thread, so a test
 * sends its jobs, waits with WaitForJobs and then looks at Jobs or the request log.
 */
#include "devicesim/raw_port.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "devicesim/simulator.h"
#include "devicesim_testing/raw_sender.h"
#include "devicesim_testing/simulator_fixture.h"

namespace devicesim {
namespace {

const std::string kUel = "\x1b%-12345X";

TEST(RawPjlHeaderTest, KeepsThePjlLinesAtTheStartOfAJob) {
  const RawPortLimits limits;
  // The expected lines come without the leading kUel and without line ends. Blank lines are passed
  // over and @pjl matches in either case; the header ends at the first other data, and a last line
  // without its line feed is not kept.
  const struct {
    const char* what;
    std::string job;
    std::vector<std::string> lines;
  } cases[] = {
      {"a PCL job ends its header with its data",
       kUel + "@PJL JOB\r\n@PJL ENTER LANGUAGE = PCL\r\n\x1b"
              "E@PJL inside the data\r\n",
       {"@PJL JOB", "@PJL ENTER LANGUAGE = PCL"}},
      {"a host-rendered job goes on after ENTER LANGUAGE",
       kUel + "@PJL\r\n@PJL ENTER LANGUAGE = GDIP\r\n\r\n@pjl set security = ON\nDATA",
       {"@PJL", "@PJL ENTER LANGUAGE = GDIP", "@pjl set security = ON"}},
      {"not PJL", "%!PS\n@PJL JOB\n", {}},
      {"a last line without its end", "@PJL JOB\n@PJL EOJ", {"@PJL JOB"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePjlHeader(c.job, limits), c.lines) << c.what;

  RawPortLimits small;
  small.maxHeaderLines = 2;
  small.maxLineBytes = 12;
  EXPECT_EQ(ParsePjlHeader("@PJL A\n@PJL B\n@PJL C\n", small), (std::vector<std::string>{"@PJL A", "@PJL B"}));
  // The second line has 20 bytes against a limit of 12. It ends the header instead of being
  // skipped: "@PJL C" would still fit the two-line limit but is not kept.
  EXPECT_EQ(ParsePjlHeader("@PJL A\n@PJL TOO LONG A LINE\n@PJL C\n", small), std::vector<std::string>{"@PJL A"});
}

using testing::SendRawJob;

class RawPortTest : public testing::SimulatorFixture {
 protected:
  // The idle time-out limits one silence, the deadline the whole connection. The deadline must
  // stay the longer one, or the silent and the trickling sender could not be told apart.
  SimulatorOptions Options() const override {
    SimulatorOptions options;
    options.rawLimits.maxJobBytes = 1000;
    options.rawLimits.idleTimeout = std::chrono::milliseconds(200);
    options.rawLimits.maxKeptJobs = 2;
    options.rawLimits.connectionDeadline = std::chrono::milliseconds(600);
    return options;
  }
};

TEST_F(RawPortTest, KeepsEachJobWithItsPeerLogsItAndHandsItOn) {
  std::vector<std::uint64_t> handled;
  // handled is read below without a lock, so handlers have to be finished with a job before
  // WaitForJobs reports it.
  Sim().Raw().AddJobHandler([&](const ReceivedJob& job) { handled.push_back(job.number); });
  const std::string job = kUel + "@PJL JOB\r\n@PJL ENTER LANGUAGE = PCL\r\nDATA";
  SendRawJob(Sim().RawPortNumber(), job);
  ASSERT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(30)));
  const auto jobs = Sim().Raw().Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].bytes, job);
  EXPECT_EQ(jobs[0].pjlHeader, (std::vector<std::string>{"@PJL JOB", "@PJL ENTER LANGUAGE = PCL"}));
  // rfind from position 0 tests for a prefix; the client's port after the colon differs from run
  // to run.
  EXPECT_EQ(jobs[0].peer.rfind("127.0.0.1:", 0), 0u);
  EXPECT_FALSE(jobs[0].truncated || jobs[0].timedOut);
  EXPECT_EQ(handled, std::vector<std::uint64_t>{1});
  const auto logged = Log().ForPath("/raw");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].scheme, "raw");
  EXPECT_EQ(logged[0].method, "JOB");
  EXPECT_EQ(logged[0].body, job);
  EXPECT_EQ(logged[0].Header("Peer"), jobs[0].peer);
}

TEST_F(RawPortTest, StaysBoundedWithLargeSilentOrManyJobs) {
  SendRawJob(Sim().RawPortNumber(), std::string(5000, 'x'));                  // over the byte limit: cut
  const int silent = SendRawJob(Sim().RawPortNumber(), "@PJL JOB\n", false);  // never closes: timed out
  // Both jobs must be in before the third is sent; otherwise "third" might not be the newest one.
  ASSERT_TRUE(Sim().Raw().WaitForJobs(2, std::chrono::seconds(30)));
  ::close(silent);
  SendRawJob(Sim().RawPortNumber(), "third");
  SendRawJob(Sim().RawPortNumber(), "");  // a connection without a job keeps nothing
  // The wait counts jobs received, not jobs kept: it reaches 3 although two remain.
  ASSERT_TRUE(Sim().Raw().WaitForJobs(3, std::chrono::seconds(30)));
  const auto jobs = Sim().Raw().Jobs();
  ASSERT_EQ(jobs.size(), 2u);  // only the newest two are kept
  bool sawCut = false, sawSilent = false;
  // One of the first two jobs has been dropped by now and either may have finished first, so both
  // are looked up in the log, in any order.
  for (const auto& job : Sim().Log().ForPath("/raw")) {
    sawCut = sawCut || job.body == std::string(1000, 'x');
    sawSilent = sawSilent || job.body == "@PJL JOB\n";
  }
  EXPECT_TRUE(sawCut);
  EXPECT_TRUE(sawSilent);
  EXPECT_EQ(jobs.back().bytes, "third");
}

TEST_F(RawPortTest, ASenderThatTricklesIsCutOffAtTheDeadline) {
  // A byte at a time, never silent for the idle time-out, for at most 200 bytes.
  const int fd = SendRawJob(Sim().RawPortNumber(), "@", false);
  std::size_t sent = 1;
  // Bytes 50 ms apart never reach the 200 ms idle limit, so the 600 ms deadline has to end the
  // connection, after roughly a dozen bytes. Without it the loop would run for about ten seconds.
  for (; sent < 200; ++sent) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default SIGPIPE
    // would kill the test program.
    if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
  }
  ::close(fd);
  ASSERT_TRUE(Sim().Raw().WaitForJobs(1, std::chrono::seconds(30)));
  const auto jobs = Sim().Raw().Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].timedOut);
  EXPECT_LT(jobs[0].bytes.size(), 200u);
  EXPECT_LT(sent, 200u);
}

class RawPortBudgetTest : public testing::SimulatorFixture {
 protected:
  SimulatorOptions Options() const override {
    SimulatorOptions options;
    options.rawLimits.maxJobBytes = 1000;
    // Two jobs of 1000 bytes fit into 2500, a third would make 3000, so the older ones go.
    options.rawLimits.maxKeptBytes = 2500;
    return options;
  }
};

TEST_F(RawPortBudgetTest, KeepsJobsWithinTheByteBudgetNewestFirst) {
  for (const char c : {'a', 'b', 'c', 'd'}) SendRawJob(Sim().RawPortNumber(), std::string(1000, c));
  ASSERT_TRUE(Sim().Raw().WaitForJobs(4, std::chrono::seconds(30)));
  const auto jobs = Sim().Raw().Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  // Checks numbers instead of contents, because separate connections need not finish in the order
  // they were sent. Numbers start at 1, so 3 and 4 are left.
  EXPECT_EQ(jobs[0].number + 1, jobs[1].number);
  EXPECT_EQ(jobs[1].number, 4u);
}

TEST(RawPortBindTest, RefusesAnAddressItCannotListenOn) {
  RequestLog log;
  RawPort port(log);
  EXPECT_THROW(port.Bind("not-an-address", 0), std::runtime_error);
  // The failed Bind leaves the port unbound, and Start without a bound address is a logic error.
  // The same object can still be bound afterwards.
  EXPECT_THROW(port.Start(), std::logic_error);
  // Port 0 lets the system choose, and Bind returns the number chosen. The address is taken from
  // here on, even without Start, which is why the second port fails.
  const std::uint16_t bound = port.Bind("127.0.0.1", 0);
  RawPort second(log);
  EXPECT_THROW(second.Bind("127.0.0.1", bound), std::runtime_error);  // in use
}

}  // namespace
}  // namespace devicesim
