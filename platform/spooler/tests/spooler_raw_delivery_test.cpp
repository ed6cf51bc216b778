// Jobs on a Standard TCP/IP port reach a RAW listener over a real socket.
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/spooler_settings.h"
#include "raw_listener.h"
#include "spooler_fixture.h"

using namespace spooler_testing;

namespace {

// PrintJob hands the data to the spooler and EndDocPrinter delivers it, so the result and last
// error of EndDocPrinter are those of the delivery. The listener's own record then shows what
// really arrived.
class SpoolerRawDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddDriver();
    // Short waits: a device that does not answer fails the job at once.
    ASSERT_TRUE(platform::SetSpoolerSettings({.connectTimeoutMs = 2000, .sendTimeoutMs = 300}));
  }

  HANDLE PrinterOnPort(std::uint16_t port) {
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function must return a
    // handle.
    EXPECT_EQ(AddTcpPort(u"IP_127.0.0.1", u"127.0.0.1", port), ERROR_SUCCESS);
    return AddPrinter(u"Device", u"IP_127.0.0.1");
  }

  // The job's status; 0 when it is gone.
  DWORD JobStatus(HANDLE printer, DWORD id) {
    DWORD needed = 0;
    // Asking without a buffer fails with ERROR_INSUFFICIENT_BUFFER for a job that exists; any
    // other outcome counts as no job.
    if (GetJobW(printer, id, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetJobW(printer, id, 1, buffer.data(), needed, &needed));
    return reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status;
  }

  // The framework builds a new fixture for every test, so no jobs or behaviour carry over from the
  // one before.
  RawListener device_;
};

TEST_F(SpoolerRawDeliveryTest, AJobReachesTheDeviceWholeWithItsPjlHeader) {
  HANDLE printer = PrinterOnPort(device_.Port());
  const std::string job =
      "\x1b%-12345X@PJL JOB NAME=\"T\"\r\n@PJL SET USERNAME = \"alice\"\r\n@PJL ENTER LANGUAGE = PCL\r\n" +
      std::string(300000, 'p') + "\x1b%-12345X";
  PrintJob(printer, job);
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  // The sender can be done before the listener has recorded the job, so wait for the record before
  // reading it.
  ASSERT_TRUE(device_.WaitForJobs(1, std::chrono::seconds(30)));
  const auto jobs = device_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].bytes, job);
  // Searching backwards from position 0 can only match at the start, so this checks the prefix and
  // leaves the sender's port open.
  EXPECT_EQ(jobs[0].peer.rfind("127.0.0.1:", 0), 0u);
  ClosePrinter(printer);
}

TEST_F(SpoolerRawDeliveryTest, ADeviceThatMisbehavesFailsTheJobWithAClearError) {
  const std::string big(16u << 20, 'x');  // more than the socket buffers hold
  // 4096 bytes fit into the socket buffers, so sending succeeds even if the device never reads
  // them. The failure shows only if the spooler also watches how the connection ends.
  const std::string small(4096, 's');     // less: the send alone cannot tell
  struct Case {
    const char* what;
    RawListener::Behaviour behaviour;
    // The number of bytes taken before the cut, used with CutShort. In the fifth row it is 4095 of
    // 4096, so even one missing byte has to fail the job.
    std::size_t cutAfter;
    // A reference spares copying 16 MB for each row; big and small outlive the table.
    const std::string& job;
    bool stopped;  // no one listens any more
    DWORD error;
  } cases[] = {
      {"never reads", RawListener::Behaviour::NeverRead, 0, big, false, ERROR_SEM_TIMEOUT},
      {"closes early", RawListener::Behaviour::CloseAtOnce, 0, big, false, ERROR_NETNAME_DELETED},
      {"busy, closes at once", RawListener::Behaviour::CloseAtOnce, 0, small, false, ERROR_NETNAME_DELETED},
      {"takes part of the job", RawListener::Behaviour::CutShort, 1u << 20, big, false, ERROR_NETNAME_DELETED},
      {"takes all but the end", RawListener::Behaviour::CutShort, small.size() - 1, small, false,
       ERROR_NETNAME_DELETED},
      {"refuses", RawListener::Behaviour::Receive, 0, small, true, ERROR_CONNECTION_REFUSED},
  };
  HANDLE printer = PrinterOnPort(device_.Port());
  for (const auto& c : cases) {
    device_.SetBehaviour(c.behaviour, c.cutAfter);
    // Only the last row stops the listener, since no later row could connect to it.
    if (c.stopped) device_.Stop();
    const DWORD id = PrintJob(printer, c.job);
    EXPECT_FALSE(EndDocPrinter(printer)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(JobStatus(printer, id), JOB_STATUS_ERROR) << c.what;
    // A failed job stays in the queue with its error status; it is deleted so that the spool
    // folder can be empty at the end.
    SetJobW(printer, id, 0, nullptr, JOB_CONTROL_DELETE);
  }
  // Partial jobs may have been recorded, but none may look complete. The plain condition keeps a
  // failure from printing megabytes of data.
  for (const auto& job : device_.Jobs()) EXPECT_TRUE(job.bytes != big && job.bytes != small);
  EXPECT_TRUE(std::filesystem::is_empty(Root() / "spooler" / "PRINTERS"));
  ClosePrinter(printer);
}

TEST_F(SpoolerRawDeliveryTest, ADeviceThatTalksBackGetsTheWholeJob) {
  // Replaces the 300 ms send limit from SetUp, which is meant for devices that fail.
  ASSERT_TRUE(platform::SetSpoolerSettings({.connectTimeoutMs = 2000, .sendTimeoutMs = 30000}));
  device_.SetBehaviour(RawListener::Behaviour::TalkBack);
  HANDLE printer = PrinterOnPort(device_.Port());
  std::string job(8u << 20, '\0');
  // The pattern runs 0, 7, 14 up to 252, then 6, and repeats after 253 bytes. A lost block of 4096
  // bytes would shift it by 48, so gaps and swapped blocks show up and not just a wrong length.
  for (std::size_t i = 0; i < job.size(); ++i) job[i] = static_cast<char>(i * 7 % 253);
  PrintJob(printer, job);
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  ASSERT_TRUE(device_.WaitForJobs(1, std::chrono::seconds(30)));
  const auto jobs = device_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs[0].reset);
  EXPECT_TRUE(jobs[0].bytes == job) << jobs[0].bytes.size() << " of " << job.size() << " bytes";
  ClosePrinter(printer);
}

TEST_F(SpoolerRawDeliveryTest, AJobReachesADeviceOnIPv6) {
  RawListener device("::1");
  ASSERT_EQ(AddTcpPort(u"IP_v6", u"::1", device.Port()), ERROR_SUCCESS);
  HANDLE printer = AddPrinter(u"Six", u"IP_v6");
  PrintJob(printer, "over IPv6");
  ASSERT_TRUE(EndDocPrinter(printer)) << GetLastError();
  ASSERT_TRUE(device.WaitForJobs(1, std::chrono::seconds(30)));
  EXPECT_EQ(device.Jobs()[0].bytes, "over IPv6");
  EXPECT_EQ(device.Jobs()[0].peer.rfind("[::1]:", 0), 0u);
  ClosePrinter(printer);
}

// In a child process with a network and mount namespace of its own, whose only name server is a
// socket on loopback that never answers: `body`'s exit code, 77 where no such namespace can be
// made, or -1 when the child had to be ended after a minute.
int InSilentNameServerNamespace(const std::filesystem::path& folder, const std::function<bool()>& body) {
  const std::filesystem::path resolver = folder / "resolv.conf";
  // One server, five attempts of 30 seconds: a lookup without its own limit would take far longer
  // than the minute allowed below.
  if (platform::WriteFileAtomically(resolver, "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n")) return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    // Done in the child, so the test process keeps its own network and mounts. _exit leaves
    // without running the exit handlers and test framework code inherited from the parent.
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) ::_exit(77);
    // Opened after unshare, so the socket belongs to the new network and port 53 is free there.
    const int server = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback{};
    std::strcpy(loopback.ifr_name, "lo");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The current flags are read first so that IFF_UP is added to them and does not replace them.
    if (::ioctl(server, SIOCGIFFLAGS, &loopback) != 0) ::_exit(77);
    loopback.ifr_flags |= IFF_UP;
    // The order matters: loopback starts out down in a new namespace and must be up before its
    // address can be bound. The mounts are made private before resolv.conf is covered, or the
    // cover could spread to the parent's namespace. The bound socket is never read, so queries
    // vanish instead of being refused at once.
    if (::ioctl(server, SIOCSIFFLAGS, &loopback) != 0 ||
        ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(resolver.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
      ::_exit(77);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  // 6000 rounds of 10 ms make up the minute; waitpid answers 0 as long as the child runs.
  for (int waited = 0; waited < 6000 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // If the loop already collected the child, this call answers -1 and leaves status as it was, so
  // only a child that is still running is killed.
  if (::waitpid(child, &status, WNOHANG) == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  // A child that died from a signal has no exit code and also counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SpoolerRawDeliveryTest, ANameLookupIsBoundByTheConnectTimeOut) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a namespace with a silent name server";
  const int result = InSilentNameServerNamespace(Root(), [] {
    // Failed expectations in a forked child would not reach the parent's report, so every step is
    // folded into one result. The chain stops at the first step that fails.
    HANDLE printer = nullptr;
    const bool failed = platform::SetSpoolerSettings({.connectTimeoutMs = 300, .sendTimeoutMs = 300}) &&
                        AddTcpPort(u"Silent", u"printer.example.com", 9100) == ERROR_SUCCESS &&
                        (printer = AddPrinter(u"Silent", u"Silent")) != nullptr && PrintJob(printer, "data") != 0 &&
                        !EndDocPrinter(printer) && GetLastError() == ERROR_BAD_NET_NAME;
    return failed;
  });
  if (result == 77) GTEST_SKIP() << "no network namespace can be made here";
  // Checked apart from the exit code so that a hang gets its own message.
  EXPECT_NE(result, -1) << "the name lookup was not bounded";
  EXPECT_EQ(result, 0);
}

// A device that holds each connection until released, and a job too large for the socket buffers:
// its send is under way until the device reads.
class SpoolerHeldSendTest : public SpoolerRawDeliveryTest {
 protected:
  void SetUp() override {
    SpoolerRawDeliveryTest::SetUp();
    // The base class allows 300 ms for a send; a held device would exceed that and fail the job
    // before the test releases it.
    ASSERT_TRUE(platform::SetSpoolerSettings({.connectTimeoutMs = 2000, .sendTimeoutMs = 60000}));
    device_.SetBehaviour(RawListener::Behaviour::Hold);
    printer_ = PrinterOnPort(device_.Port());
    // The second handle resumes the printer and deletes jobs, so it asks for full access.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"Device", &other_, &all));
  }
  void TearDown() override {
    // Release comes first, because a call still waiting on the held device would never let join
    // return. The handles are closed last, since those calls use them.
    device_.Release();
    for (std::thread& call : calls_) call.join();
    for (HANDLE h : {printer_, other_}) ClosePrinter(h);
  }

  // Runs `call` on a thread of its own; its result lands in `result` and its last error in `error`.
  void Start(std::function<BOOL()> call, BOOL& result, DWORD& error) {
    // The last error is kept per thread, so it must be read here, straight after the call. Both
    // results are references to the caller's variables and may only be read after JoinCalls.
    calls_.emplace_back([call, &result, &error] {
      result = call();
      error = GetLastError();
    });
  }
  void JoinCalls() {
    for (std::thread& call : calls_) call.join();
    // Joining a thread twice throws, so the list is emptied for TearDown, which joins whatever is
    // left.
    calls_.clear();
  }

  const std::string job_ = std::string(32u << 20, 'j');
  HANDLE printer_ = nullptr;
  HANDLE other_ = nullptr;  // a second handle, as another program has
  std::vector<std::thread> calls_;
};

TEST_F(SpoolerHeldSendTest, AJobResumedAgainDuringItsSendIsSentOnce) {
  // While the printer is paused, EndDocPrinter succeeds without sending; the job waits for the
  // resume.
  ASSERT_TRUE(SetPrinterW(printer_, 0, nullptr, PRINTER_CONTROL_PAUSE));
  PrintJob(printer_, job_);
  ASSERT_TRUE(EndDocPrinter(printer_));
  BOOL first = FALSE, second = FALSE;
  DWORD firstError = 0, secondError = 0;
  Start([this] { return SetPrinterW(printer_, 0, nullptr, PRINTER_CONTROL_RESUME); }, first, firstError);
  // Once connected, the send is under way and cannot finish before Release, so the second resume
  // is started during it.
  ASSERT_TRUE(device_.WaitForConnections(1, std::chrono::seconds(30)));
  Start([this] { return SetPrinterW(other_, 0, nullptr, PRINTER_CONTROL_RESUME); }, second, secondError);
  device_.Release();
  JoinCalls();
  EXPECT_TRUE(first) << firstError;
  EXPECT_TRUE(second) << secondError;
  ASSERT_TRUE(device_.WaitForJobs(1, std::chrono::seconds(30)));
  // A second send would need a connection of its own, so one connection means the job went out
  // once.
  EXPECT_EQ(device_.Connections(), 1u);
  EXPECT_TRUE(device_.Jobs()[0].bytes == job_);
}

TEST_F(SpoolerHeldSendTest, DeletingAJobStopsItsSend) {
  const DWORD id = PrintJob(printer_, job_);
  BOOL ended = TRUE;
  DWORD error = 0;
  Start([this] { return EndDocPrinter(printer_); }, ended, error);
  ASSERT_TRUE(device_.WaitForConnections(1, std::chrono::seconds(30)));
  // The delete has to succeed while the device still holds the connection, so it must not wait for
  // the send to end.
  ASSERT_TRUE(SetJobW(other_, id, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  device_.Release();
  JoinCalls();
  EXPECT_FALSE(ended);
  EXPECT_EQ(error, ERROR_PRINT_CANCELLED);
  ASSERT_TRUE(device_.WaitForJobs(1, std::chrono::seconds(30)));
  // The reset tells the device that the job was broken off; an ordinary close would look like the
  // end of a complete job.
  EXPECT_TRUE(device_.Jobs()[0].reset);
  EXPECT_LT(device_.Jobs()[0].bytes.size(), job_.size());
  EXPECT_TRUE(std::filesystem::is_empty(Root() / "spooler" / "PRINTERS"));
}

TEST_F(SpoolerRawDeliveryTest, AHostThatDoesNotResolveFailsTheJob) {
  // The .invalid domain is reserved and never resolves, so the outcome does not depend on the
  // network.
  ASSERT_EQ(AddTcpPort(u"Nowhere", u"no-such-host.invalid", 9100), ERROR_SUCCESS);
  HANDLE printer = AddPrinter(u"Nowhere", u"Nowhere");
  const DWORD id = PrintJob(printer, "data");
  EXPECT_FALSE(EndDocPrinter(printer));
  EXPECT_EQ(GetLastError(), ERROR_BAD_NET_NAME);
  EXPECT_EQ(JobStatus(printer, id), JOB_STATUS_ERROR);
  ClosePrinter(printer);
}

}  // namespace
