#pragma once

// Named pipes between processes of this machine: "\\.\pipe\NAME" (or "\\<this computer>\pipe\NAME").
//
// Each instance of a pipe is a Unix domain socket in the run folder (mode 0700), itself mode 0600,
// named from the pipe's name through RunFilePath, so no part of a name (a job's client address,
// "..\\x") can reach outside that folder. A name may have several instances at once, up to the
// limit each creator gives (at most kMaxPipeInstances): instance k lives in slot k, held by a
// lock file, so a socket left by a process that died is replaced. A client
// connects to the first slot that listens; one instance serves one client: once it has
// accepted, it stops listening and is busy, keeping its slot until it closes (as every instance
// counts against the limit, connected or not).
//
// Byte pipes are stream sockets: writes may merge or split on the way. Message pipes are
// SOCK_SEQPACKET: each write arrives as one read.
//
// Both ends learn who the other is (SO_PEERCRED); each side's check decides whether it accepts
// that peer: a server drops a client its check refuses and goes on waiting, a client closes a
// server its check refuses. Waits poll on the given clock, so tests drive them.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/export.h"
#include "platform/types.h"

namespace platform {

inline constexpr int kMaxPipeInstances = 16;

enum class PipeType { Byte, Message };

// The other end of a connection: its process and Unix user.
struct PipePeer {
  int processId = 0;
  unsigned userId = 0;
};
using PipePeerCheck = std::function<bool(const PipePeer&)>;

// The peer check that accepts a peer running as this process's own user.
PLATFORM_API bool PeerIsThisUser(const PipePeer& peer);

// One end of a pipe: a server instance (listening until a client connects) or a connection.
class PLATFORM_API NamedPipe {
 public:
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;
  ~NamedPipe();  // disconnects; a listening instance frees its slot

  // Creates an instance of `name` ("\\.\pipe\x"). nullptr with the last error set:
  // ERROR_INVALID_NAME (not a pipe name of this machine), ERROR_PIPE_BUSY (every slot of the name
  // is taken), ERROR_ACCESS_DENIED (the socket could not be made).
  static std::unique_ptr<NamedPipe> Create(std::u16string_view name, PipeType type, int maxInstances,
                                           PipePeerCheck check);

  // Opens a connection to a listening instance of `name`; fails at once when none listens
  // (ERROR_FILE_NOT_FOUND), when the server is not on this machine (ERROR_BAD_NETPATH) or when
  // `check` refuses the server (ERROR_ACCESS_DENIED).
  static std::unique_ptr<NamedPipe> Open(std::u16string_view name, PipeType type, PipePeerCheck check);

  // Client: waits up to `timeout` on `clock` for a listening instance of `name`, as WaitNamedPipe
  // does: true once one listens; false at once when no instance exists (ERROR_FILE_NOT_FOUND), or
  // when every instance stayed busy with a client (ERROR_SEM_TIMEOUT). Not a connection: a client
  // may still find the instance taken when it opens.
  static bool WaitForInstance(std::u16string_view name, Clock::Duration timeout, Clock& clock = SystemClock());

  // Server: waits up to `timeout` on `clock` for a client the check accepts; true once connected.
  // The wait also ends (false) when `watch` is given and its connection breaks. Every false sets
  // the last error (ERROR_TIMEOUT, ERROR_BROKEN_PIPE for the watched end).
  bool WaitForClient(Clock::Duration timeout, Clock& clock = SystemClock(), const NamedPipe* watch = nullptr);
  // Server: waits without limit, ending only with a client or when `watch` breaks.
  bool WaitForClient(const NamedPipe* watch);

  bool Connected() const;
  const PipePeer& Peer() const { return peer_; }

  // Writes all bytes (a message pipe: as one message); false with ERROR_BROKEN_PIPE when the
  // other end is gone or ERROR_NO_DATA when not connected.
  bool Write(std::string_view bytes);
  // Reads what has arrived, at most `capacity` bytes (a message pipe: one message, cut at
  // `capacity`), waiting for it without limit unless `watch` breaks first. 0 bytes with
  // ERROR_BROKEN_PIPE when the other end closed; -1 when not connected or `watch` broke.
  long Read(void* buffer, std::size_t capacity, const NamedPipe* watch = nullptr);

  // Whether the connection is closed at the other end (or was never made).
  bool Broken() const;

  struct Impl;
  explicit NamedPipe(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
  PipePeer peer_;
};

}  // namespace platform
