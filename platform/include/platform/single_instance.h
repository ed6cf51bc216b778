#pragma once

// Named mutexes for a single instance, and the local channel to the running instance.
//
// Both live in the run folder (KnownFolder(Folder::Run), mode 0700). A name becomes a safe file
// name there: any name, "..\\x" and "/etc/x" included, stays inside the run folder.
//
// A named lock is a lock file held with flock: the kernel releases it when the owning process
// dies, as Windows abandons the mutex of a process that ends. It excludes every other NamedLock
// object of the same name, in this process or another; one object is not for several threads at
// once.
//
// The channel: the first instance listens on a Unix domain socket (mode 0600); a later start
// connects, sends one message and gets one short answer. Both sides check that the peer runs as
// the same user (SO_PEERCRED). A socket left behind by a dead instance is replaced. A socket path
// longer than a socket address holds (a long root) is reached through an open descriptor of the
// run folder, so any root works.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/export.h"
#include "platform/types.h"

namespace platform {

// The path in the run folder for `name` with `extension` (".lock", ".sock"): the name with every
// byte outside [A-Za-z0-9._-], and a leading '.', written as %XX, shortened with a hash of the
// whole name when long. An empty name gives an empty path.
PLATFORM_API std::filesystem::path RunFilePath(std::string_view name, std::string_view extension);

class PLATFORM_API NamedLock {
 public:
  // Opens (creates) the lock file; does not take the lock. On failure every acquire fails with
  // the last error set (ERROR_INVALID_NAME for an empty name).
  explicit NamedLock(std::string_view name);
  ~NamedLock();  // releases when held
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Takes the lock when free (true at once when this object holds it); false
  // (ERROR_ALREADY_EXISTS) when another holder has it.
  bool TryAcquire();
  // Waits up to `timeout` on `clock`; false (ERROR_TIMEOUT) when it stays taken.
  bool Acquire(Clock::Duration timeout, Clock& clock = SystemClock());
  // Waits without limit.
  bool Acquire();
  void Release();
  bool Held() const { return held_; }
  // False when the lock file could not be opened (every acquire fails).
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  DWORD openError_ = 0;
  bool held_ = false;
};

// The most a message or an answer may hold.
inline constexpr std::size_t kMaxInstanceMessage = 64 * 1024;

// The running instance's end of the channel. Connected callers wait for their message side by
// side, each for a few seconds, so a caller that says nothing holds up no one; messages are
// handled one at a time on the channel's own thread, and the handler's result is the answer.
class PLATFORM_API InstanceChannel {
 public:
  using Handler = std::function<std::string(std::string_view message)>;

  // Listens under `name`; nullptr with the last error set when it cannot, ERROR_ALREADY_EXISTS
  // when another instance listens. `clock` bounds the wait for a connected client's message.
  static std::unique_ptr<InstanceChannel> Listen(std::string_view name, Handler handler, Clock& clock = SystemClock());
  ~InstanceChannel();  // stops listening and removes the socket
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  struct Impl;
  explicit InstanceChannel(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

// Sends `message` (1 to kMaxInstanceMessage bytes) to the instance listening under `name` and
// returns its answer. nullopt with the last error set: ERROR_FILE_NOT_FOUND (no instance
// listens), ERROR_TIMEOUT (no answer within `timeout`), ERROR_BROKEN_PIPE (it closed without an
// answer, as when it refuses the peer), ERROR_ACCESS_DENIED (it runs as another user),
// ERROR_INVALID_DATA (a malformed answer), ERROR_INVALID_PARAMETER (a bad message).
PLATFORM_API std::optional<std::string> SendToInstance(std::string_view name, std::string_view message,
                                                       Clock::Duration timeout = std::chrono::seconds(10),
                                                       Clock& clock = SystemClock());

}  // namespace platform
