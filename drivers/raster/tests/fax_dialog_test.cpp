/*
 * Plays the renderer, the worker and the fax send program against each other inside one process.
 * In most of the dialogue tests the renderer runs in a std::async task, while the test body
 * answers on the dialog pipe as the worker and on the service pipe as the program. The service
 * pipe's name ends in the worker's process id, so a test that acts as the worker uses its own pid.
 * Tests of long waits install a manual clock through SetFaxClock, and the fixture removes it
 * afterwards. The last tests check peers, command lines and login addresses without a dialogue.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fax_dialog.h"
#include "fax_pipes.h"
#include "fax_system.h"
#include "fax_worker.h"
#include "platform/account.h"
#include "platform/command_line.h"
#include "platform/launcher.h"
#include "platform/error.h"
#include "platform/host_address.h"
#include "platform_testing/fresh_root.h"
#include "tavpjlkit/tavpjlkit.h"

using namespace std::chrono_literals;

namespace qx71xpgd {
namespace {

// A job of this PC (its own worker needs no NOT RUN first).
const FaxDialogJob kJob{OwnNameLike(u"0.0.0.0"), platform::PeerIsThisUser};

// The worker's end of the dialog pipe for the job, once the renderer serves it.
FaxPipe WorkerConnection() {
  // The renderer starts on another thread, so its pipe may not exist yet. 500 tries 10 ms apart
  // give it about 5 s, and the null result after that is for the caller to assert on.
  for (int i = 0; i < 500; ++i) {
    if (FaxPipe pipe = PipeClientCreate({}, kFaxDialogPipeBase, kJob.clientAddress, platform::PeerIsThisUser))
      return pipe;
    std::this_thread::sleep_for(10ms);
  }
  return nullptr;
}

// The program of the job whose worker is this process.
FaxPipe ServiceClient() {
  // This process plays the worker too, so its own pid selects the service pipe that the renderer
  // opens for the job.
  for (int i = 0; i < 500; ++i) {
    if (FaxPipe pipe =
            PipeClientCreate({}, kFaxServicePipeBase, FaxServiceSuffix(::getpid()), platform::PeerIsThisUser))
      return pipe;
    std::this_thread::sleep_for(10ms);
  }
  return nullptr;
}

// Takes one Read as one word and joins its bytes in pairs, low byte first: 52 00 55 00 4E 00 gives
// n = 6 and the three units of "RUN". The bound i + 1 < n drops an odd last byte and yields an
// empty word when n is zero or negative.
std::u16string ReadWord(FaxPipe& pipe) {
  char buffer[64] = {};
  const long n = pipe->Read(buffer, sizeof buffer);
  std::u16string word;
  for (long i = 0; i + 1 < n; i += 2) word.push_back(static_cast<char16_t>(buffer[i] | buffer[i + 1] << 8));
  return word;
}

// The block goes to the PJL library's open job.
class FaxDialog : public ::testing::Test {
 protected:
  static void Spool(LONG_PTR, const void*, DWORD) {}
  void SetUp() override { ASSERT_TRUE(InitializeImage(u"fax", &Spool, 1)); }
  void TearDown() override {
    TerminateImage(nullptr);
    // The manual clocks are locals of the test bodies and are gone by now. Dropping the pointer
    // keeps the next test from reaching a dead clock.
    SetFaxClock(nullptr);
  }
};

// Runs one whole dialogue per row and checks both the result and the status that tells the ways of
// failing apart. The rows go from the earliest possible end to the complete transfer.
TEST_F(FaxDialog, StatusOfEachWayTheDialogueEnds) {
  struct Case {
    const char* what;
    std::vector<std::u16string> words;  // the worker's answers to RUN
    std::string reply;                  // the program's bytes on the service pipe ("" none)
    BOOL result;
    INT status;
  };
  // In "cut short" 10 bytes are announced and 4 follow; in "sent" the 26 announced bytes are
  // exactly the PJL line with its CR LF. A changed PJL text needs its number changed with it.
  const Case cases[] = {
      {"refused", {u"SIMPLE NG"}, "", FALSE, kFaxSimpleRefused},
      {"not started", {u"SIMPLE OK", u"RUN NG"}, "", FALSE, kFaxNoRunOk},
      {"cancelled", {u"SIMPLE OK", u"RUN OK"}, "Cancel", FALSE, kFaxNoBlock},
      {"no size", {u"SIMPLE OK", u"RUN OK"}, "Ok\r\n0\r\n", FALSE, kFaxNoBlock},
      {"too large", {u"SIMPLE OK", u"RUN OK"}, "Ok\r\n99999999\r\n", FALSE, kFaxNoBlock},
      {"cut short", {u"SIMPLE OK", u"RUN OK"}, "Ok\r\n10\r\n@PJL", FALSE, kFaxNoBlock},
      {"sent", {u"SIMPLE OK", u"RUN OK"}, "Ok\r\n26\r\n@PJL SET FAXNUMBER = 123\r\n", TRUE, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value that no row expects, so a status that is never set cannot pass for the 0
    // of a sent block.
    INT status = -1;
    // The task writes to status by reference. A future from std::async waits in its destructor, so
    // even when an ASSERT leaves early the task ends before status does; worker is declared later
    // and so closes first, which lets the task see its peer go.
    auto renderer = std::async(std::launch::async, [&] { return StartFaxSendDialog(kJob, status); });
    FaxPipe worker = WorkerConnection();
    ASSERT_TRUE(worker) << c.what;
    EXPECT_EQ(ReadWord(worker), u"RUN") << c.what;
    // Both words before the renderer reads: each is still read alone.
    for (const auto& word : c.words) ASSERT_TRUE(PipeWrite(worker, word)) << c.what;
    // Rows without a reply end at the worker's words, and looking for a service pipe there would
    // only use up the 5 s of tries. The program's end closes with this scope, before
    // renderer.get(), so "cut short" meets the end of the pipe instead of waiting for 6 more
    // bytes.
    if (!c.reply.empty()) {
      FaxPipe program = ServiceClient();
      ASSERT_TRUE(program) << c.what;
      ASSERT_TRUE(program->Write(c.reply));
    }
    // get() must come before status is read: it waits for the task and makes its write visible
    // here.
    EXPECT_EQ(renderer.get(), c.result) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
}

// Nobody connects in this test, and the manual clock lets the waits pass without real time. A job
// of another PC must take at least 12000 ms and less than 12100 ms before it reports kFaxNoWorker,
// while this PC's own job takes half of that.
TEST_F(FaxDialog, NoWorkerWithinSixStepsAfterSixForThisPcsOwnWorker) {
  platform::ManualClock clock;
  SetFaxClock(&clock);
  const FaxDialogJob otherPc{u"10.1.2.3", platform::PeerIsThisUser};
  auto start = clock.Now();
  INT status = -1;
  EXPECT_FALSE(StartFaxSendDialog(otherPc, status));
  EXPECT_EQ(status, kFaxNoWorker);
  EXPECT_GE(clock.Now() - start, 12000ms);
  EXPECT_LT(clock.Now() - start, 12100ms);
  start = clock.Now();
  // Result 1 means that no worker took the message; ThreadExitReachesTheWorkerThatEnds expects 0
  // for one that did.
  EXPECT_EQ(SendThreadExit(kJob), 1);
  EXPECT_GE(clock.Now() - start, 6000ms);
  EXPECT_LT(clock.Now() - start, 6100ms);
}

TEST_F(FaxDialog, BlocksAroundOneReadAndHeaderJoinedWithTheBlock) {
  // For 4096 the header "Ok", CR LF, "4096", CR LF adds 10 bytes, so 4106 arrive together and the
  // block does not end on a multiple of 4096. For size 1 the whole reply is 8 bytes. In each case
  // the reader must keep the block bytes that came along with the header lines.
  for (const std::size_t size : {std::size_t(4096), std::size_t(4097), std::size_t(1)}) {
    const std::string block(size, 'b');
    auto renderer = std::async(std::launch::async, [&] { return ReceiveFaxCommand(kJob, ::getpid()); });
    FaxPipe program = ServiceClient();
    ASSERT_TRUE(program);
    // Header lines and the whole block in one write.
    ASSERT_TRUE(program->Write("Ok\r\n" + std::to_string(size) + "\r\n" + block));
    EXPECT_TRUE(renderer.get()) << size;
  }
}

// A worker process for a job: it starts the fax send program (the stand-in, answering with the
// number in its scenario) once the test lets it.
struct JobWorker {
  // Each job gets a folder of its own because the program looks for its scenario beside its
  // executable. A copy is needed for that: through a link, /proc/self/exe would lead back to the
  // build's folder, and both jobs would share one scenario.
  JobWorker(const std::filesystem::path& folder, const std::string& number) : go(folder / "go") {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(platform_testing::BinaryFolder() / "faxsend_double", folder / "QX71xFax");
    std::ofstream(folder / "QX71xFax.scenario") << "fax = " << number << "\n";
    // The program names its service pipe after its parent's pid, so the shell has to stay alive as
    // that parent and process.Id() has to be the shell. The closing "exit $?" ensures this, since
    // a shell may replace itself with the last command of its script; it also passes on the
    // program's exit code. LD_LIBRARY_PATH is set because the copy lies away from the build's
    // libraries.
    process = platform::StartProgram(
        "sh", {"-c",
               "while [ ! -e \"$1\" ]; do sleep 0.02; done; LD_LIBRARY_PATH=\"$2\" \"$0\" /dn=Fax /srv= /pn=80 /cpl=1; "
               "exit $?",
               (folder / "QX71xFax").string(), go.string(), platform_testing::BinaryFolder().string()});
  }
  // Creates the empty file that the shell's loop polls for every 20 ms. It returns at once, so
  // callers wait on process for the program's end.
  void StartProgram() const { std::ofstream{go}; }
  // Ends a renderer's wait that its program never ended.
  void Unblock(const std::future<std::string>& job) const {
    // Acts as the missing program and sends "Cancel" until the future is ready. A broken exchange
    // then shows up as a failed comparison and not as a test that hangs in get().
    while (job.wait_for(100ms) != std::future_status::ready) {
      if (FaxPipe pipe =
              PipeClientCreate({}, kFaxServicePipeBase, FaxServiceSuffix(process.Id()), platform::PeerIsThisUser))
        pipe->Write("Cancel");
    }
  }
  std::filesystem::path go;
  platform::Process process;
};

TEST_F(FaxDialog, TwoJobsAnsweredInTheOtherOrderEachGetTheirOwnProgramsBlock) {
  const std::filesystem::path root = platform_testing::CurrentRoot();
  JobWorker first(root / "first", "0111"), second(root / "second", "0222");
  ASSERT_TRUE(first.process && second.process);
  // The first job's renderer waits on its service pipe before the second's does.
  auto serve = [](int worker) {
    FaxPipe pipe = ServeFaxServicePipe(kJob, worker);
    std::string block;
    // A failure becomes a text without FAXNUMBER, so it is reported by the comparisons at the end
    // of the test.
    if (!pipe || !ReadFaxReply(*pipe, nullptr, block)) return std::string("(no block)");
    return block;
  };
  auto firstJob = std::async(std::launch::async, serve, first.process.Id());
  std::this_thread::sleep_for(100ms);
  auto secondJob = std::async(std::launch::async, serve, second.process.Id());
  // The second job's program answers first, then the first job's.
  second.StartProgram();
  // Waiting here lets the second program finish before the first one starts, which makes the
  // answers arrive in the reverse of the order in which the renderers began. If the pipes were not
  // kept apart by worker pid, the first renderer could take the block with 0222.
  EXPECT_TRUE(second.process.Wait());
  first.StartProgram();
  EXPECT_TRUE(first.process.Wait());
  EXPECT_EQ(first.process.ExitCode(), 0);
  EXPECT_EQ(second.process.ExitCode(), 0);
  // Both calls must come before get(), which has no time limit of its own.
  first.Unblock(firstJob);
  second.Unblock(secondJob);
  EXPECT_NE(firstJob.get().find("FAXNUMBER=0111\r\n"), std::string::npos);
  EXPECT_NE(secondJob.get().find("FAXNUMBER=0222\r\n"), std::string::npos);
}

// No program ever opens the service pipe here, so the closed dialog pipe is the only thing that
// can end the renderer's wait.
TEST_F(FaxDialog, WaitForTheProgramEndsWhenTheWorkerGoes) {
  INT status = -1;
  auto renderer = std::async(std::launch::async, [&] { return StartFaxSendDialog(kJob, status); });
  FaxPipe worker = WorkerConnection();
  ASSERT_TRUE(worker);
  ASSERT_TRUE(PipeWrite(worker, u"SIMPLE OK"));
  ASSERT_TRUE(PipeWrite(worker, u"RUN OK"));
  // Shows that the renderer is still waiting after both words. Without this check, a dialogue that
  // had failed earlier with the same status would pass too.
  EXPECT_EQ(renderer.wait_for(100ms), std::future_status::timeout);
  worker.reset();  // the application ended
  EXPECT_FALSE(renderer.get());
  EXPECT_EQ(status, kFaxNoBlock);
}

TEST_F(FaxDialog, ThreadExitReachesTheWorkerThatEnds) {
  FaxWorkerBlock block{};
  block.simpleMode = 1;
  // The counter belongs to the whole process, so the test compares it with its earlier value and
  // does not assume zero.
  const int before = FaxWorkerCount().load();
  // The worker of this PC answers on the suffix of this PC's address.
  const FaxDialogJob own{OwnNameLike(u"0.0.0.0"), platform::PeerIsThisUser};
  ASSERT_FALSE(own.clientAddress.empty());
  std::thread worker(FaxDialogPipeThread, block);
  EXPECT_EQ(SendThreadExit(own), 0);
  worker.join();
  EXPECT_EQ(FaxWorkerCount().load(), before);
}

// The test serves the dialog pipe itself, in the renderer's place, to see that NOT RUN leaves the
// connection open and THREAD EXIT closes it.
TEST_F(FaxDialog, WorkerReadsPastNotRunAndEndsAtThreadExit) {
  FaxWorkerBlock block{};
  block.simpleMode = 1;
  const FaxDialogJob own{OwnNameLike(u"0.0.0.0"), platform::PeerIsThisUser};
  std::thread worker(FaxDialogPipeThread, block);
  FaxPipe pipe = PipeServerCreate(own.clientAddress, 5, own.client);
  ASSERT_TRUE(pipe);
  EXPECT_TRUE(PipeWrite(pipe, u"NOT RUN"));
  EXPECT_FALSE(pipe->Broken());
  EXPECT_TRUE(PipeWrite(pipe, u"THREAD EXIT"));
  // Join first: only after the thread has ended is its end of the pipe sure to be closed for the
  // check below.
  worker.join();
  EXPECT_TRUE(pipe->Broken());
}

// Runs the worker on the test's own thread with nobody serving its pipe, so the call returns only
// once the worker gives up. The recorded sleeps then show how the delay grows.
TEST_F(FaxDialog, WorkerBacksOffAndGivesUpAfterHalfAnHour) {
  // Sleeps are recorded and pass at once.
  struct Recording : platform::ManualClock {
    std::vector<DWORD> sleeps;
    void SleepFor(Duration d) override {
      sleeps.push_back(static_cast<DWORD>(d.count()));
      // The base call moves the clock on. If the sleep were only recorded, the worker would see no
      // time pass and would never reach its limit.
      ManualClock::SleepFor(d);
    }
  } clock;
  SetFaxClock(&clock);
  FaxWorkerBlock block{};
  FaxDialogPipeThread(block);
  ASSERT_FALSE(clock.sleeps.empty());
  DWORD waited = 0;
  std::size_t at10s = 0, at10min = 0;
  // waited is the time already slept when sleep i begins, so at10s and at10min count the sleeps
  // begun before each mark. At 100 ms each, sleeps 0 to 99 begin before 10000, which makes at10s
  // 100.
  for (std::size_t i = 0; i < clock.sleeps.size(); ++i) {
    if (waited < 10000) {
      EXPECT_EQ(clock.sleeps[i], 100u) << i;
    }
    if (waited >= 600000) {
      EXPECT_EQ(clock.sleeps[i], 2000u) << i;
    }
    if (waited < 10000) at10s = i + 1;
    if (waited < 600000) at10min = i + 1;
    waited += clock.sleeps[i];
  }
  EXPECT_EQ(at10s, 100u);
  EXPECT_GT(waited, kFaxWorkerGiveUpMs);
  EXPECT_LE(waited, kFaxWorkerGiveUpMs + 2000);
  // From 600000 on, 600 sleeps of 2000 reach 1800000 exactly. The worker gives up only beyond the
  // limit, so one more follows: 601, ending at 1802000.
  EXPECT_EQ(clock.sleeps.size() - at10min, (1800000 - 600000) / 2000 + 1);
  EXPECT_EQ(FaxBackoffDelay(1800000, 2000), 2000u);  // past the table: the previous delay
}

TEST_F(FaxDialog, PeerChecksKnowTheJobOwnerAndTheSpoolerSide) {
  WCHAR user[257];
  DWORD size = 257;
  ASSERT_TRUE(GetUserNameW(user, &size));
  const platform::PipePeer self{::getpid(), static_cast<unsigned>(::geteuid())};
  EXPECT_FALSE(IsSystemUser());
  EXPECT_TRUE(JobOwnerCheck(user)(self));
  EXPECT_FALSE(JobOwnerCheck(u"someone-else")(self));
  // An empty owner name must match nobody, not everybody.
  EXPECT_FALSE(JobOwnerCheck(u"")(self));
  // This process's own renderer, or a process of the local system account, serves the worker.
  EXPECT_TRUE(ServerIsSpoolerSide(self));
  // Both children are checked with the same user id below, so the differing results can come only
  // from what their pids tell. The 30 s sleep keeps them alive for the checks and ends them even
  // if an ASSERT skips the kills.
  platform::StartOptions asSystem;
  asSystem.systemAccount = true;
  platform::Process system = platform::StartProgram("sleep", {"30"}, asSystem);
  platform::Process plain = platform::StartProgram("sleep", {"30"});
  ASSERT_TRUE(system && plain);
  EXPECT_TRUE(ServerIsSpoolerSide({system.Id(), self.userId}));
  EXPECT_FALSE(ServerIsSpoolerSide({plain.Id(), self.userId}));
  // Sharing the user id is not enough: a process of the system account does not count as the job's
  // owner.
  EXPECT_FALSE(JobOwnerCheck(user)({system.Id(), self.userId}));
  ::kill(system.Id(), SIGTERM);
  ::kill(plain.Id(), SIGTERM);
}

// The space in the path and the quotes in the printer name would break the words apart if the
// command line did not quote and escape them, so splitting must return the exact values.
TEST_F(FaxDialog, CommandLinesSplitBackIntoTheirValues) {
  FaxWorkerBlock block{};
  const std::u16string program = u"/opt/fax driver/QX71xFax.exe";
  // The copies carry no terminator; the zeros from block{} end the strings.
  std::copy(program.begin(), program.end(), block.programPath);
  const std::u16string printer = u"Fax \"Front\" Desk";
  std::copy(printer.begin(), printer.end(), block.printerName);
  block.httpPort = 8080;
  block.localPipe = 1;
  const auto words = platform::SplitCommandLine(FaxDialogCommandLine(block));
  const std::vector<std::u16string> expected = {program, u"/dn=" + printer, u"/srv=", u"/pn=8080", u"/cpl=1"};
  EXPECT_EQ(words, expected);

  // The service number is padded to eight digits, so 42 becomes 00000042 and 12345678 stays as it
  // is. The last argument decides whether DIGEST appears: with false it is left out although a
  // digest is passed.
  EXPECT_EQ(FaxLoginUrl(u"192.0.2.7", 80, 42, u"192.0.2.1", u"ABCDEF", true),
            u"http://192.0.2.7:80/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=192.0.2.1&DIGEST=ABCDEF");
  EXPECT_EQ(FaxLoginUrl(u"192.0.2.7", 8000, 12345678, u"192.0.2.1", u"ABCDEF", false),
            u"http://192.0.2.7:8000/FAXLOGIN.HTM?SERVICENO=12345678&SENDERIP=192.0.2.1");
}

}  // namespace
}  // namespace qx71xpgd
