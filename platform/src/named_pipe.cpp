// Named pipes as local sockets in the run folder: one socket a listening instance, in numbered
// slots held by lock files.
#include "platform/named_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "local_socket.h"
#include "lock_file.h"
#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/single_instance.h"
#include "platform/text.h"
#include "unique_fd.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr Clock::Duration kPollStep(10);

bool IsThisComputer(std::u16string_view host) {
  if (host == u".") return true;
  WCHAR name[256];
  DWORD size = std::size(name);
  return GetComputerNameW(name, &size) && CompareNoCase(host, std::u16string_view(name, size)) == 0;
}

// The key of a pipe name of this machine ("pipe\" and the name in lower case), or empty with the
// last error set.
std::string PipeKey(std::u16string_view name) {
  constexpr std::u16string_view kPipePart = u"\\pipe\\";
  if (!name.starts_with(u"\\\\")) {
    SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  const std::u16string_view rest = name.substr(2);
  const std::size_t hostEnd = rest.find(u'\\');
  if (hostEnd == 0 || hostEnd == std::u16string_view::npos || rest.size() <= hostEnd + kPipePart.size() ||
      CompareNoCase(rest.substr(hostEnd, kPipePart.size()), kPipePart) != 0) {
    SetLastError(ERROR_INVALID_NAME);
    return {};
  }
  if (!IsThisComputer(rest.substr(0, hostEnd))) {
    SetLastError(ERROR_BAD_NETPATH);
    return {};
  }
  return "pipe\\" + WideToUtf8(ToLower(rest.substr(hostEnd + kPipePart.size())));
}

// False with the last error set when the run folder is refused.
bool SlotPath(const std::string& key, int slot, fs::path& path) {
  return RunFile(key + "#" + std::to_string(slot), ".sock", path);
}

int SocketType(PipeType type) { return type == PipeType::Message ? SOCK_SEQPACKET : SOCK_STREAM; }

bool SetBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

bool PeerOf(int fd, PipePeer& peer) { return LocalSocketPeer(fd, peer.processId, peer.userId); }

bool HungUp(int fd) {
  pollfd entry{fd, POLLRDHUP, 0};
  int count;
  do {
    count = ::poll(&entry, 1, 0);
  } while (count < 0 && errno == EINTR);
  return count > 0 && (entry.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) != 0;
}

enum class Wait { Ready, Watched, Failed };

// Waits until `fd` is readable; without a deadline it blocks in poll, with one it polls on
// `clock`. A hang-up of `watchFd` (when not -1) ends the wait.
Wait WaitReadable(int fd, int watchFd, const std::chrono::steady_clock::time_point* deadline, Clock& clock) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {watchFd, POLLRDHUP, 0}};
    const int count = ::poll(fds, watchFd >= 0 ? 2 : 1, deadline != nullptr ? 0 : -1);
    if (count < 0 && errno != EINTR) return Wait::Failed;
    // What has arrived is taken before the watched end's hang-up.
    if (count > 0 && fds[0].revents) return Wait::Ready;
    if (count > 0 && watchFd >= 0 && (fds[1].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)))
      return Wait::Watched;
    if (deadline == nullptr) continue;
    const auto now = clock.Now();
    if (now >= *deadline) return Wait::Failed;
    clock.SleepFor(std::min(kPollStep, std::chrono::ceil<Clock::Duration>(*deadline - now)));
  }
}

enum class SlotState { None, Listening, Busy };

// A slot's instance: none (its lock is free), listening (its socket is there) or connected.
SlotState StateOf(const std::string& key, int slot) {
  fs::path path;
  if (!SlotPath(key, slot, path)) return SlotState::None;
  const std::string lockPath = path.string() + ".lock";
  std::error_code ec;
  if (!fs::exists(lockPath, ec)) return SlotState::None;
  UniqueFd lock(OpenLockFile(lockPath));
  // A lock taken here is free again when `lock` closes.
  if (!lock || TryLockFile(lock.get())) return SlotState::None;
  return fs::exists(path, ec) ? SlotState::Listening : SlotState::Busy;
}

}  // namespace

bool PeerIsThisUser(const PipePeer& peer) { return peer.userId == ::geteuid(); }

bool NamedPipe::WaitForInstance(std::u16string_view name, Clock::Duration timeout, Clock& clock) {
  const std::string key = PipeKey(name);
  if (key.empty()) return false;
  const auto deadline = clock.Now() + timeout;
  for (;;) {
    bool busy = false;
    for (int slot = 0; slot < kMaxPipeInstances; ++slot) {
      const SlotState state = StateOf(key, slot);
      if (state == SlotState::Listening) return true;
      busy = busy || state == SlotState::Busy;
    }
    if (!busy) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    const auto now = clock.Now();
    if (now >= deadline) {
      SetLastError(ERROR_SEM_TIMEOUT);
      return false;
    }
    clock.SleepFor(std::min(kPollStep, std::chrono::ceil<Clock::Duration>(deadline - now)));
  }
}

struct NamedPipe::Impl {
  PipeType type = PipeType::Byte;
  PipePeerCheck check;
  fs::path socketPath;
  UniqueFd lockFd, listenFd, connection;

  // The socket goes before its lock, so the next holder of the slot finds it free.
  ~Impl() {
    StopListening();
    lockFd.Reset();
  }
  // A connected instance keeps its slot (its lock) until it closes: it is busy, not gone.
  void StopListening() {
    if (listenFd) ::unlink(socketPath.c_str());
    listenFd.Reset();
  }
};

NamedPipe::NamedPipe(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NamedPipe::~NamedPipe() = default;

std::unique_ptr<NamedPipe> NamedPipe::Create(std::u16string_view name, PipeType type, int maxInstances,
                                             PipePeerCheck check) {
  const std::string key = PipeKey(name);
  if (key.empty()) return nullptr;
  if (maxInstances < 1 || maxInstances > kMaxPipeInstances || !check) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->type = type;
  impl->check = std::move(check);
  for (int slot = 0; slot < maxInstances; ++slot) {
    fs::path path;
    if (!SlotPath(key, slot, path)) return nullptr;
    UniqueFd lock(OpenLockFile(path.string() + ".lock"));
    if (!lock) return nullptr;
    if (!TryLockFile(lock.get())) continue;
    sockaddr_un address;
    UniqueFd folder;
    if (!LocalSocketAddress(path, address, folder)) return nullptr;
    // A socket found in a free slot was left by a process that ended.
    ::unlink(path.c_str());
    UniqueFd listening(::socket(AF_UNIX, SocketType(type) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening || ::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    impl->socketPath = path;
    impl->listenFd = std::move(listening);
    impl->lockFd = std::move(lock);
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(impl->listenFd.get(), 4) != 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    return std::make_unique<NamedPipe>(std::move(impl));
  }
  SetLastError(ERROR_PIPE_BUSY);
  return nullptr;
}

std::unique_ptr<NamedPipe> NamedPipe::Open(std::u16string_view name, PipeType type, PipePeerCheck check) {
  const std::string key = PipeKey(name);
  if (key.empty()) return nullptr;
  for (int slot = 0; slot < kMaxPipeInstances; ++slot) {
    fs::path path;
    if (!SlotPath(key, slot, path)) return nullptr;
    sockaddr_un address;
    UniqueFd folder;
    if (!LocalSocketAddress(path, address, folder)) return nullptr;
    UniqueFd fd(::socket(AF_UNIX, SocketType(type) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    int result;
    do {
      result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    // No instance there, or one whose queue is full: the next slot.
    if (result != 0) continue;
    PipePeer peer;
    if (!PeerOf(fd.get(), peer) || !check || !check(peer)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    SetBlocking(fd.get());
    auto impl = std::make_unique<Impl>();
    impl->type = type;
    impl->connection = std::move(fd);
    auto pipe = std::make_unique<NamedPipe>(std::move(impl));
    pipe->peer_ = peer;
    return pipe;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

bool NamedPipe::WaitForClient(Clock::Duration timeout, Clock& clock, const NamedPipe* watch) {
  const auto deadline = clock.Now() + timeout;
  const int watchFd = watch != nullptr ? watch->impl_->connection.get() : -1;
  while (impl_->listenFd) {
    const Wait wait = WaitReadable(impl_->listenFd.get(), watchFd, timeout.count() >= 0 ? &deadline : nullptr, clock);
    if (wait != Wait::Ready) {
      SetLastError(wait == Wait::Watched ? ERROR_BROKEN_PIPE : ERROR_TIMEOUT);
      return false;
    }
    UniqueFd client(::accept4(impl_->listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC));
    PipePeer peer;
    // A client the check refuses is dropped, as if it had not come.
    if (!client || !PeerOf(client.get(), peer) || !impl_->check(peer)) continue;
    impl_->connection = std::move(client);
    impl_->StopListening();
    peer_ = peer;
    return true;
  }
  if (impl_->connection) return true;
  SetLastError(ERROR_NO_DATA);
  return false;
}

// A negative time-out waits without limit.
bool NamedPipe::WaitForClient(const NamedPipe* watch) {
  return WaitForClient(Clock::Duration(-1), SystemClock(), watch);
}

bool NamedPipe::Connected() const { return static_cast<bool>(impl_->connection); }

bool NamedPipe::Broken() const { return !impl_->connection || HungUp(impl_->connection.get()); }

bool NamedPipe::Write(std::string_view bytes) {
  if (!impl_->connection) {
    SetLastError(ERROR_NO_DATA);
    return false;
  }
  std::size_t done = 0;
  do {
    const ssize_t sent = ::send(impl_->connection.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 || (impl_->type == PipeType::Message && static_cast<std::size_t>(sent) != bytes.size())) {
      SetLastError(ERROR_BROKEN_PIPE);
      return false;
    }
    done += static_cast<std::size_t>(sent);
  } while (done < bytes.size());
  return true;
}

long NamedPipe::Read(void* buffer, std::size_t capacity, const NamedPipe* watch) {
  if (!impl_->connection) {
    SetLastError(ERROR_NO_DATA);
    return -1;
  }
  const int watchFd = watch != nullptr ? watch->impl_->connection.get() : -1;
  if (WaitReadable(impl_->connection.get(), watchFd, nullptr, SystemClock()) != Wait::Ready) {
    SetLastError(ERROR_BROKEN_PIPE);
    return -1;
  }
  ssize_t received;
  do {
    received = ::recv(impl_->connection.get(), buffer, capacity, 0);
  } while (received < 0 && errno == EINTR);
  if (received <= 0) {
    SetLastError(ERROR_BROKEN_PIPE);
    return 0;
  }
  return static_cast<long>(received);
}

}  // namespace platform
