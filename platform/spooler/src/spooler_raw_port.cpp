#include "platform/spooler_raw_port.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/error.h"
#include "platform/host_address.h"
#include "platform/poll_until.h"

namespace platform {
namespace {

using Steady = std::chrono::steady_clock;

// The socket's pending error, which reading clears.
int PendingError(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
}

// Bytes sent that the device has not acknowledged yet (the end of stream counts as one).
int Unacknowledged(int fd) {
  int count = 0;
  return ::ioctl(fd, SIOCOUTQ, &count) == 0 ? count : -1;
}

}  // namespace

RawPortConnection::~RawPortConnection() { Close(); }

bool RawPortConnection::Fail(Step step, int error) {
  failure_ = {step, error};
  Close();
  return false;
}

bool RawPortConnection::Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout) {
  Close();
  failure_ = {};
  std::vector<SocketAddress> addresses;
  if (const int error = ResolveHostAddresses(host, port, timeout, addresses)) return Fail(Step::Resolve, error);
  for (const SocketAddress& address : addresses) {
    Close();
    socket_ = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0) {
      failure_ = {Step::Create, errno};
      continue;
    }
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) return true;
    if (errno != EINPROGRESS) {
      failure_ = {Step::Connect, errno};
      continue;
    }
    const int ready = PollUntil(socket_, POLLOUT, Steady::now() + timeout);
    const int error = ready > 0 ? PendingError(socket_) : ready == 0 ? ETIMEDOUT : errno;
    if (error == 0) return true;
    failure_ = {Step::Connect, error};
  }
  return Fail(failure_.step, failure_.systemError);
}

bool RawPortConnection::DropIncoming() {
  char scratch[4096];
  for (;;) {
    const ssize_t n = ::recv(socket_, scratch, sizeof scratch, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) {
      deviceEnded_ = true;
      return true;
    }
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK || Fail(Step::Send, errno);
  }
}

bool RawPortConnection::Send(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (socket_ < 0) return Fail(Step::Send, ENOTCONN);
  auto deadline = Steady::now() + timeout;
  while (!bytes.empty()) {
    const int ready = PollUntil(socket_, static_cast<short>(POLLOUT | (deviceEnded_ ? 0 : POLLIN)), deadline);
    if (ready == 0) return Fail(Step::SendTimeout, 0);
    if (ready < 0) return Fail(Step::Send, errno);
    if ((ready & POLLIN) && !DropIncoming()) return false;
    if (!(ready & (POLLOUT | POLLERR | POLLHUP))) continue;
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return Fail(Step::Send, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
    deadline = Steady::now() + timeout;
  }
  return true;
}

bool RawPortConnection::Finish(std::chrono::milliseconds timeout) {
  if (socket_ < 0) return Fail(Step::Send, ENOTCONN);
  if (::shutdown(socket_, SHUT_WR) != 0) {
    const int error = errno, pending = PendingError(socket_);
    return Fail(Step::Send, pending ? pending : error);
  }
  const auto deadline = Steady::now() + timeout;
  // The device ends its side once it has read the whole job.
  while (!deviceEnded_) {
    const int ready = PollUntil(socket_, POLLIN, deadline);
    if (ready == 0) break;
    if (ready < 0) return Fail(Step::Send, errno);
    if (!DropIncoming()) return false;
  }
  // A device that ended its side without taking every byte resets the connection over the rest.
  for (std::chrono::milliseconds step(1);; step = std::min(step * 2, std::chrono::milliseconds(20))) {
    if (const int error = PendingError(socket_)) return Fail(Step::Send, error);
    const int unacknowledged = Unacknowledged(socket_);
    if (unacknowledged == 0) break;
    if (unacknowledged < 0) return Fail(Step::Send, errno);
    if (Steady::now() >= deadline) return deviceEnded_ ? Fail(Step::Send, ECONNRESET) : Fail(Step::SendTimeout, 0);
    PollUntil(socket_, 0, std::min(deadline, Steady::now() + step));
  }
  Close();
  return true;
}

void RawPortConnection::Close() {
  if (socket_ < 0) return;
  ::shutdown(socket_, SHUT_WR);
  ::close(socket_);
  socket_ = -1;
  deviceEnded_ = false;
}

void RawPortConnection::Abort() {
  if (socket_ < 0) return;
  const linger reset{1, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  ::close(socket_);
  socket_ = -1;
  deviceEnded_ = false;
}

DWORD RawPortConnection::LastWindowsError() const {
  switch (failure_.step) {
    case Step::None:
      return ERROR_SUCCESS;
    case Step::Create:
      return ERROR_NOT_ENOUGH_MEMORY;
    case Step::Resolve:
      return ERROR_BAD_NET_NAME;
    case Step::SendTimeout:
      return ERROR_SEM_TIMEOUT;
    case Step::Connect:
      switch (failure_.systemError) {
        case ECONNREFUSED:
          return ERROR_CONNECTION_REFUSED;
        case ETIMEDOUT:
          return ERROR_SEM_TIMEOUT;
        case EHOSTUNREACH:
        case ENETUNREACH:
          return ERROR_HOST_UNREACHABLE;
      }
      return ERROR_NOT_READY;
    case Step::Send:
      switch (failure_.systemError) {
        case EPIPE:
        case ECONNRESET:
        case ENOTCONN:
          return ERROR_NETNAME_DELETED;
      }
      return ERROR_WRITE_FAULT;
  }
  return ERROR_GEN_FAILURE;
}

}  // namespace platform
