/*
 * Tests how programs keep to a single running instance: the names of the run files, locks that
 * exclude other holders, and a local socket through which a second start talks to the first. Child
 * forks a real second process and steps it over two pipes, so the order of events does not rest on
 * sleeps. The Raw functions connect without SendToInstance(), to play clients that break its
 * rules. Where a wait is meant to run out, a ManualClock mostly stands in for real time.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <vector>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform_testing/fresh_root.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Used as both user and group id by the tests that need a peer other than the user running them.
constexpr uid_t kNobody = 65534;

// A forked second process. The child runs `body`, which calls Ready() once set up and then
// WaitForParent(); the parent steps it with WaitUntilReady(), Release() and Kill().
class Child {
 public:
  // The fork happens here, so the child runs `body` inside this constructor and never returns from
  // it. Each side closes the pipe ends it does not use. With the parent's copy of ready_[1]
  // closed, the child's death shows up as end of file in WaitUntilReady().
  explicit Child(const std::function<void(Child&)>& body) {
    if (::pipe(ready_) != 0 || ::pipe(go_) != 0) std::abort();
    // If the fork fails, pid_ is -1: Kill() then does nothing, and WaitUntilReady() reads end of
    // file and returns 0.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready_[0]);
      ::close(go_[1]);
      // Locals of `body` are destroyed when it returns, so a lock or channel in it is cleaned up.
      // _exit then ends the child without running the exit handlers it inherited from the test
      // program.
      body(*this);
      ::_exit(0);
    }
    ::close(ready_[1]);
    ::close(go_[0]);
  }
  ~Child() {
    // Killing comes before closing the pipes. Closing go_ first would wake a child blocked in
    // WaitForParent() and let it run on into its clean-up.
    Kill();
    ::close(ready_[0]);
    ::close(go_[1]);
  }

  // Child side.
  void Ready(char word = 'r') { [[maybe_unused]] auto n = ::write(ready_[1], &word, 1); }
  // One Release() lets one wait pass. The byte stays in the pipe, so a Release() sent before the
  // child gets here is not lost. End of file ends the wait as well.
  void WaitForParent() {
    char word;
    [[maybe_unused]] auto n = ::read(go_[0], &word, 1);
  }

  // Parent side: the child's word, or 0 when it ended without one.
  char WaitUntilReady() {
    char word = 0;
    return ::read(ready_[0], &word, 1) == 1 ? word : 0;
  }
  void Release() {
    const char word = 'g';
    [[maybe_unused]] auto n = ::write(go_[1], &word, 1);
  }
  // Ends it without any clean-up, as a crash would.
  void Kill() {
    // This guard matters beyond skipping a finished child: kill() with -1 signals every process
    // the caller may signal, and with 0 the caller's whole process group.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // The process has been reaped and its id may be reused, so the destructor must not signal it
    // again.
    pid_ = -1;
  }
  // Waits for the child to end by itself and returns its exit code, or -1 if a signal ended it. A
  // child still in WaitForParent() has to be released first, or this blocks.
  int Join() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // Positive only while there is a child to reap.
  pid_t pid_ = -1;
  // Child to parent: the child writes to [1] and the parent reads from [0].
  int ready_[2];
  // Parent to child, with the ends used the other way round.
  int go_[2];
};

// The path and its terminator must fit in sun_path, so the long root test does not come through
// here.
sockaddr_un AddressOf(const fs::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  return address;
}

// Returns a connected descriptor that the caller closes, or -1. SOCK_SEQPACKET keeps packet
// boundaries, so one send arrives as one message.
int RawConnectPath(const fs::path& socket) {
  const sockaddr_un address = AddressOf(socket);
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

int RawConnect(const std::string& name) { return RawConnectPath(platform::RunFilePath(name, ".sock")); }

// What a raw client gets back: the answer packet, or "" when the instance closed.
std::string RawReceive(int fd) {
  // Larger than the answers expected here; a longer packet would be cut to 128 bytes.
  char buffer[128];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// `calls` is kept as a pointer, so the counter must outlive the channel; the tests declare it
// first. It is atomic because the handler runs while the test's own thread waits for the answer.
platform::InstanceChannel::Handler Echo(std::atomic<int>* calls = nullptr) {
  return [calls](std::string_view message) {
    if (calls) ++*calls;
    return "got:" + std::string(message);
  };
}

// Separators, spaces, NUL, the percent sign and a leading dot become %XX, while later dots stay:
// ".." gives "%2E.". Escaping the percent sign too keeps a literal one apart from an escape.
TEST(RunFilePath, KeepsEveryNameInsideTheRunFolder) {
  const fs::path run = platform::KnownFolder(platform::Folder::Run);
  const struct {
    std::string name;
    std::string file;
  } cases[] = {
      {"Telesend", "Telesend.lock"},
      {"Pagemill.exe", "Pagemill.exe.lock"},
      {"../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd.lock"},
      {"..", "%2E..lock"},
      {"Global\\Mutex Name", "Global%5CMutex%20Name.lock"},
      {"/abs", "%2Fabs.lock"},
      {std::string("a\0b", 3), "a%00b.lock"},
      {"100%", "100%25.lock"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::RunFilePath(c.name, ".lock"), run / c.file) << c.name;

  // Long names stay short and distinct.
  const std::string longA(300, 'a'), longB = std::string(299, 'a') + "b";
  // The two names differ only in their 300th character. Plain cutting would give both the same
  // file, and unrelated programs would then share it.
  const fs::path a = platform::RunFilePath(longA, ".sock"), b = platform::RunFilePath(longB, ".sock");
  EXPECT_EQ(a.parent_path(), run);
  EXPECT_NE(a, b);
  EXPECT_LE(a.filename().string().size(), 53u);
  EXPECT_TRUE(platform::RunFilePath("", ".lock").empty());
}

TEST(NamedLock, ExcludesOtherHoldersInThisProcess) {
  // Two objects with the same name exclude each other even within one process, while the holder
  // may ask again and still succeed.
  platform::NamedLock first("Telesend"), second("Telesend"), other("Other");
  EXPECT_TRUE(first.TryAcquire());
  EXPECT_TRUE(first.TryAcquire());
  EXPECT_TRUE(other.TryAcquire());
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  platform::ManualClock clock;
  const auto start = clock.Now();
  // Nothing else moves this clock, so the wait itself must advance it. The 30 seconds pass without
  // taking real time.
  EXPECT_FALSE(second.Acquire(30s, clock));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_GE(clock.Now() - start, 30s);

  // `first` acquired twice, yet one Release() is enough: acquisitions are not counted.
  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_TRUE(second.Acquire(30s, clock));
  EXPECT_TRUE(second.Held());

  platform::NamedLock unnamed("");
  EXPECT_FALSE(unnamed.TryAcquire());
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  EXPECT_EQ(fs::status(platform::RunFilePath("Telesend", ".lock")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(NamedLock, IsReleasedWhenTheOwningProcessDies) {
  Child owner([](Child& self) {
    platform::NamedLock lock("TervaneWatchpost");
    self.Ready(lock.TryAcquire() ? 'y' : 'n');
    self.WaitForParent();
  });
  ASSERT_EQ(owner.WaitUntilReady(), 'y');
  platform::NamedLock lock("TervaneWatchpost");
  EXPECT_FALSE(lock.TryAcquire());
  // SIGKILL leaves the child no chance to run a destructor, so the lock must go with the process.
  // Kill() also waits for its end, so the next attempt cannot come too early.
  owner.Kill();
  EXPECT_TRUE(lock.TryAcquire());
}

TEST(NamedLock, AcquireWaitsForTheOtherProcess) {
  Child owner([](Child& self) {
    platform::NamedLock lock("Findhawk");
    self.Ready(lock.TryAcquire() ? 'y' : 'n');
    self.WaitForParent();
    lock.Release();
    // Keeps the process alive after it has let go, so the parent's Acquire() succeeds because of
    // Release() and not because the owner ended.
    self.WaitForParent();
  });
  ASSERT_EQ(owner.WaitUntilReady(), 'y');
  platform::NamedLock lock("Findhawk");
  // The child may release the lock before or during the Acquire() below, and both orders must
  // succeed.
  owner.Release();
  EXPECT_TRUE(lock.Acquire());
  owner.Release();
  EXPECT_EQ(owner.Join(), 0);
}

TEST(InstanceChannel, ASecondStartTalksToTheFirst) {
  Child first([](Child& self) {
    auto channel = platform::InstanceChannel::Listen("Watchpost", Echo());
    self.Ready(channel ? 'y' : 'n');
    self.WaitForParent();
  });
  ASSERT_EQ(first.WaitUntilReady(), 'y');

  EXPECT_EQ(platform::SendToInstance("Watchpost", "activate"), "got:activate");
  // The largest answer there may be.
  const std::string big(platform::kMaxInstanceMessage - 4, '\xff');
  // Echo adds the four characters "got:", so the answer is exactly kMaxInstanceMessage bytes. The
  // 0xFF bytes are not valid UTF-8 and must come back unchanged.
  EXPECT_EQ(platform::SendToInstance("Watchpost", big), "got:" + big);

  struct stat info {};
  ASSERT_EQ(::stat(platform::RunFilePath("Watchpost", ".sock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A live instance is not replaced, unlike the dead one in the next test.
  EXPECT_EQ(platform::InstanceChannel::Listen("Watchpost", Echo()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  first.Release();
  EXPECT_EQ(first.Join(), 0);

  // The first instance has ended and removed its socket.
  EXPECT_EQ(platform::SendToInstance("Watchpost", "activate"), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(InstanceChannel, ReplacesTheSocketOfADeadInstance) {
  Child crashed([](Child& self) {
    auto channel = platform::InstanceChannel::Listen("Rollout", Echo());
    self.Ready(channel ? 'y' : 'n');
    self.WaitForParent();
  });
  ASSERT_EQ(crashed.WaitUntilReady(), 'y');
  crashed.Kill();
  ASSERT_TRUE(fs::exists(platform::RunFilePath("Rollout", ".sock")));
  // The socket file is still there but nobody listens on it. The caller gets the same error as
  // when there is no file, so both cases read as "no instance".
  EXPECT_EQ(platform::SendToInstance("Rollout", "hello"), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  auto channel = platform::InstanceChannel::Listen("Rollout", [](std::string_view) { return std::string("new"); });
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(platform::SendToInstance("Rollout", "hello"), "new");
  channel.reset();
  EXPECT_FALSE(fs::exists(platform::RunFilePath("Rollout", ".sock")));
}

TEST(InstanceChannel, RejectsBadMessagesAndKeepsServing) {
  std::atomic<int> calls{0};
  auto channel = platform::InstanceChannel::Listen("Copyrelay", Echo(&calls));
  ASSERT_NE(channel, nullptr);

  // Too long: closed without an answer and without calling the handler.
  const int oversize = RawConnect("Copyrelay");
  ASSERT_GE(oversize, 0);
  const std::string tooLong(platform::kMaxInstanceMessage + 1, 'x');
  // The send itself succeeds; it is the instance that turns the packet away after receiving it.
  ASSERT_EQ(::send(oversize, tooLong.data(), tooLong.size(), MSG_NOSIGNAL), static_cast<ssize_t>(tooLong.size()));
  EXPECT_EQ(RawReceive(oversize), "");
  ::close(oversize);

  // A client that closes at once.
  ::close(RawConnect("Copyrelay"));

  EXPECT_EQ(platform::SendToInstance("Copyrelay", "ping"), "got:ping");
  // Only the ping was counted, so neither the long packet nor the client that left reached the
  // handler.
  EXPECT_EQ(calls.load(), 1);

  // Here the sender's side refuses: an empty message and one byte over the limit are both invalid
  // parameters.
  for (const std::string& message : {std::string(), tooLong}) {
    EXPECT_EQ(platform::SendToInstance("Copyrelay", message), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(platform::SendToInstance("Nobody listens", "ping"), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(InstanceChannel, WaitsOnTheClockForSilentPeers) {
  // The instance drops a caller that never sends once its clock has run out.
  platform::ManualClock serverClock;
  std::atomic<int> calls{0};
  auto silent = platform::InstanceChannel::Listen("Silent", Echo(&calls), serverClock);
  ASSERT_NE(silent, nullptr);
  const int fd = RawConnect("Silent");
  ASSERT_GE(fd, 0);
  // Nothing is sent on this connection. The instance's wait runs out on its manual clock, and the
  // empty result is the connection being closed.
  EXPECT_EQ(RawReceive(fd), "");
  ::close(fd);
  EXPECT_EQ(calls.load(), 0);

  // The caller gives up on an instance that does not answer in time.
  std::promise<void> release;
  // A shared_future can be copied into the lambda, which a plain future cannot.
  std::shared_future<void> released = release.get_future().share();
  auto slow = platform::InstanceChannel::Listen("Slow", [released](std::string_view) {
    released.wait();
    return std::string("late");
  });
  ASSERT_NE(slow, nullptr);
  platform::ManualClock clientClock;
  EXPECT_EQ(platform::SendToInstance("Slow", "hello", 10s, clientClock), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  // Lets the handler return before `slow` is destroyed at the end of the scope.
  release.set_value();
}

TEST(InstanceChannel, IdleCallersDoNotHoldUpOthers) {
  std::atomic<int> calls{0};
  auto channel = platform::InstanceChannel::Listen("Busy", Echo(&calls));
  ASSERT_NE(channel, nullptr);
  // Callers that connect and say nothing, each of which the instance gives seconds to speak.
  std::vector<int> idle;
  // These connect first, so an instance serving one caller at a time would be stuck on them when
  // the ping arrives.
  for (int i = 0; i < 8; ++i) idle.push_back(RawConnect("Busy"));
  EXPECT_EQ(platform::SendToInstance("Busy", "ping", 3s), "got:ping") << GetLastError();
  EXPECT_EQ(platform::SendToInstance("Busy", "pong", 3s), "got:pong") << GetLastError();
  for (const int fd : idle) ::close(fd);
  EXPECT_EQ(calls.load(), 2);
}

TEST(InstanceChannel, WorksUnderALongRoot) {
  // Longer than a socket address can hold.
  const fs::path root = platform_testing::CurrentRoot() / std::string(100, 'h') / std::string(40, 'o');
  ::setenv(platform::kRootVariable, root.c_str(), 1);
  // Checks the test's own premise: with a shorter path it would prove nothing about long ones.
  ASSERT_GT(platform::RunFilePath("Watchpost", ".sock").native().size(), sizeof(sockaddr_un::sun_path));
  auto channel = platform::InstanceChannel::Listen("Watchpost", Echo());
  ASSERT_NE(channel, nullptr) << GetLastError();
  EXPECT_EQ(platform::SendToInstance("Watchpost", "activate"), "got:activate") << GetLastError();
  EXPECT_EQ(platform::InstanceChannel::Listen("Watchpost", Echo()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  channel.reset();
  EXPECT_FALSE(fs::exists(platform::RunFilePath("Watchpost", ".sock")));
}

TEST(InstanceChannel, RefusesPeersOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  std::atomic<int> calls{0};
  auto channel = platform::InstanceChannel::Listen("Pagemill", Echo(&calls));
  ASSERT_NE(channel, nullptr);
  // Open the folders and the socket to everyone, so that only the peer check stands.
  const fs::path socket = platform::RunFilePath("Pagemill", ".sock");
  for (const fs::path& folder : {platform_testing::CurrentRoot(), socket.parent_path()}) ::chmod(folder.c_str(), 0711);
  ::chmod(socket.c_str(), 0666);

  Child stranger([&socket](Child& self) {
    // The group goes first, because after setuid() the process no longer has the right to change
    // it. The parent reads only the first word, so an 'e' or 'c' is not hidden by a later 'y'.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) self.Ready('e');
    const int fd = RawConnectPath(socket);
    if (fd < 0) self.Ready('c');
    [[maybe_unused]] auto sent = ::send(fd, "activate", 8, MSG_NOSIGNAL);
    // Connecting is expected to work; 'y' means that the instance then closed without answering.
    self.Ready(RawReceive(fd).empty() ? 'y' : 'n');
  });
  EXPECT_EQ(stranger.WaitUntilReady(), 'y');
  EXPECT_EQ(stranger.Join(), 0);
  EXPECT_EQ(calls.load(), 0);
}

TEST(InstanceChannel, CallerRefusesAnInstanceOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // Another user's process listens where this user's instance would.
  const fs::path socket = platform::RunFilePath("Leafwright", ".sock");
  ::chmod(platform_testing::CurrentRoot().c_str(), 0711);
  ::chmod(socket.parent_path().c_str(), 0777);
  Child stranger([&socket](Child& self) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) self.Ready('e');
    const sockaddr_un address = AddressOf(socket);
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // The child never accepts. A connection completes once it is queued, so the caller does reach
    // a peer and has to refuse it by its user.
    const bool listening =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0;
    self.Ready(listening ? 'y' : 'n');
    // Keeps the socket listening during the parent's call. No Release() follows; the Child
    // destructor ends the process.
    self.WaitForParent();
  });
  ASSERT_EQ(stranger.WaitUntilReady(), 'y');
  EXPECT_EQ(platform::SendToInstance("Leafwright", "secret"), std::nullopt);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
