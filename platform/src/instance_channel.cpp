// The local channel to the running instance: one SOCK_SEQPACKET message from the caller, one
// answer packet back ('A' and the answer bytes), then the connection closes.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "local_socket.h"
#include "lock_file.h"
#include "platform/error.h"
#include "platform/single_instance.h"
#include "unique_fd.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr char kAnswerTag = 'A';
// How long the instance waits for a connected caller's message.
constexpr Clock::Duration kMessageWait = std::chrono::seconds(5);
// Callers waiting at once for their message to arrive; more wait in the listen backlog.
constexpr std::size_t kMaxWaitingCallers = 32;

enum class Ready { Yes, TimedOut, Stopped };

// Polls `fd` for `events` until `deadline` on `clock`; `stopFd`, when readable, ends the wait.
Ready WaitReady(int fd, short events, std::chrono::steady_clock::time_point deadline, Clock& clock, int stopFd = -1) {
  Clock::Duration step(1);
  for (;;) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    const int count = ::poll(fds, stopFd >= 0 ? 2 : 1, 0);
    if (count < 0 && errno != EINTR) return Ready::Yes;  // let the following call report it
    if (count > 0 && stopFd >= 0 && fds[1].revents) return Ready::Stopped;
    if (count > 0 && fds[0].revents) return Ready::Yes;
    const auto now = clock.Now();
    if (now >= deadline) return Ready::TimedOut;
    clock.SleepFor(std::min(step, std::chrono::ceil<Clock::Duration>(deadline - now)));
    step = std::min(step * 2, Clock::Duration(20));
  }
}

bool PeerIsThisUser(int fd) {
  int processId = 0;
  unsigned userId = 0;
  return LocalSocketPeer(fd, processId, userId) && userId == ::geteuid();
}

// The socket address for `name`; false (last error set) when the name or its path is unusable.
bool SocketAddress(std::string_view name, fs::path& path, sockaddr_un& address, UniqueFd& folder) {
  return RunFile(name, ".sock", path) && LocalSocketAddress(path, address, folder);
}

// Reads one packet of at most `limit` bytes; a longer one is refused (false).
bool ReceivePacket(int fd, std::size_t limit, std::string& packet, ssize_t& received) {
  packet.resize(limit + 1);
  do {
    received = ::recv(fd, packet.data(), packet.size(), MSG_TRUNC | MSG_DONTWAIT);
  } while (received < 0 && errno == EINTR);
  if (received <= 0 || static_cast<std::size_t>(received) > limit) return false;
  packet.resize(static_cast<std::size_t>(received));
  return true;
}

bool SendPacket(int fd, std::string_view packet) {
  ssize_t sent;
  do {
    sent = ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(packet.size());
}

}  // namespace

struct InstanceChannel::Impl {
  explicit Impl(Clock& channelClock) : clock(channelClock) {}
  ~Impl() {
    if (thread.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(stopFd.get(), &one, sizeof one);
      thread.join();
    }
    if (listenFd.get() >= 0) ::unlink(socketPath.c_str());
    // The lock goes last, with the socket already gone.
  }

  // Callers are taken as they come and each given its own time to speak; messages are handled
  // one at a time, in the order they arrive.
  void Serve() {
    struct Caller {
      UniqueFd fd;
      std::chrono::steady_clock::time_point deadline;
    };
    std::vector<Caller> callers;
    Clock::Duration step(1);
    for (;;) {
      std::vector<pollfd> fds{{stopFd.get(), POLLIN, 0},
                              {callers.size() < kMaxWaitingCallers ? listenFd.get() : -1, POLLIN, 0}};
      for (const Caller& caller : callers) fds.push_back({caller.fd.get(), POLLIN, 0});
      // With no caller waiting, sleep until something happens; else look again on the clock.
      const int count = ::poll(fds.data(), fds.size(), callers.empty() ? -1 : 0);
      if (count < 0 && errno != EINTR) return;
      if (count > 0 && fds[0].revents) return;
      if (count > 0 && fds[1].revents) {
        UniqueFd connection(::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        // Only processes of this user may talk to the instance.
        if (connection && PeerIsThisUser(connection.get()))
          callers.push_back({std::move(connection), clock.Now() + kMessageWait});
      }
      for (std::size_t i = 0; count > 0 && i + 2 < fds.size(); ++i) {
        if (!fds[i + 2].revents) continue;
        Answer(callers[i].fd.get());
        callers[i].fd.Reset();
      }
      const auto now = clock.Now();
      std::erase_if(callers, [now](const Caller& caller) { return !caller.fd || now >= caller.deadline; });
      if (count > 0) {
        step = Clock::Duration(1);
      } else if (!callers.empty()) {
        clock.SleepFor(step);
        step = std::min(step * 2, Clock::Duration(20));
      }
    }
  }

  // The caller's message has arrived (or it closed).
  void Answer(int fd) {
    std::string message;
    ssize_t received = 0;
    if (!ReceivePacket(fd, kMaxInstanceMessage, message, received)) return;
    std::string answer;
    try {
      answer = handler(message);
    } catch (...) {
      return;  // no answer: the caller sees the channel close
    }
    if (answer.size() > kMaxInstanceMessage) return;
    answer.insert(answer.begin(), kAnswerTag);
    if (WaitReady(fd, POLLOUT, clock.Now() + kMessageWait, clock, stopFd.get()) == Ready::Yes) SendPacket(fd, answer);
  }

  Clock& clock;
  Handler handler;
  fs::path socketPath;
  UniqueFd lockFd;
  UniqueFd listenFd;
  UniqueFd stopFd;
  std::thread thread;
};

InstanceChannel::InstanceChannel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
InstanceChannel::~InstanceChannel() = default;

std::unique_ptr<InstanceChannel> InstanceChannel::Listen(std::string_view name, Handler handler, Clock& clock) {
  auto impl = std::make_unique<Impl>(clock);
  sockaddr_un address;
  UniqueFd folder;
  if (!handler) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!SocketAddress(name, impl->socketPath, address, folder)) return nullptr;
  impl->handler = std::move(handler);
  // Whoever holds the lock owns the socket path: a socket file found there was left by an
  // instance that died, and is replaced.
  const fs::path lockPath = impl->socketPath.string() + ".lock";
  impl->lockFd.Reset(OpenLockFile(lockPath));
  if (impl->lockFd.get() < 0 || !TryLockFile(impl->lockFd.get())) return nullptr;
  ::unlink(impl->socketPath.c_str());

  impl->listenFd.Reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  impl->stopFd.Reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (impl->listenFd.get() < 0 || impl->stopFd.get() < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (::bind(impl->listenFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(impl->socketPath.c_str(), 0600) != 0 || ::listen(impl->listenFd.get(), 16) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  Impl* serving = impl.get();
  impl->thread = std::thread([serving] { serving->Serve(); });
  return std::make_unique<InstanceChannel>(std::move(impl));
}

std::optional<std::string> SendToInstance(std::string_view name, std::string_view message, Clock::Duration timeout,
                                          Clock& clock) {
  if (message.empty() || message.size() > kMaxInstanceMessage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  fs::path path;
  sockaddr_un address;
  UniqueFd folder;
  if (!SocketAddress(name, path, address, folder)) return std::nullopt;
  const auto deadline = clock.Now() + timeout;
  UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.get() < 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
  while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      // The instance's backlog is full: try again until the time is up.
      if (clock.Now() >= deadline) {
        SetLastError(ERROR_TIMEOUT);
        return std::nullopt;
      }
      clock.SleepFor(Clock::Duration(10));
      continue;
    }
    SetLastError(errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  // Only an instance of this user gets the message.
  if (!PeerIsThisUser(fd.get())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  if (WaitReady(fd.get(), POLLOUT, deadline, clock) != Ready::Yes) {
    SetLastError(ERROR_TIMEOUT);
    return std::nullopt;
  }
  if (!SendPacket(fd.get(), message)) {
    SetLastError(ERROR_BROKEN_PIPE);
    return std::nullopt;
  }
  if (WaitReady(fd.get(), POLLIN, deadline, clock) != Ready::Yes) {
    SetLastError(ERROR_TIMEOUT);
    return std::nullopt;
  }
  std::string answer;
  ssize_t received = 0;
  if (!ReceivePacket(fd.get(), kMaxInstanceMessage + 1, answer, received)) {
    SetLastError(received > 0 ? ERROR_INVALID_DATA : ERROR_BROKEN_PIPE);
    return std::nullopt;
  }
  if (answer[0] != kAnswerTag) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return answer.substr(1);
}

}  // namespace platform
