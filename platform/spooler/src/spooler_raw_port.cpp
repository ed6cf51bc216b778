#include "platform/spooler_raw_port.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/error.h"
#include "platform/host_address.h"

namespace platform {
namespace {

int PollMilliseconds(std::chrono::milliseconds timeout) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 0x7FFFFFFF));
}

// Waits until `fd` is writable; false on time-out (errno ETIMEDOUT) or failure.
bool WaitWritable(int fd, std::chrono::milliseconds timeout) {
  pollfd entry{fd, POLLOUT, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, PollMilliseconds(timeout));
    if (ready > 0) return true;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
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
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (const int error = ResolveFirstIPv4(host, address.sin_addr)) return Fail(Step::Resolve, error);

  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket_ < 0) return Fail(Step::Create, errno);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) return Fail(Step::Connect, errno);
    if (!WaitWritable(socket_, timeout)) return Fail(Step::Connect, errno);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return Fail(Step::Connect, errno);
    if (error != 0) return Fail(Step::Connect, error);
  }
  return true;
}

bool RawPortConnection::Send(std::string_view bytes, std::chrono::milliseconds timeout) {
  if (socket_ < 0) return Fail(Step::Send, ENOTCONN);
  while (!bytes.empty()) {
    if (!WaitWritable(socket_, timeout))
      return errno == ETIMEDOUT ? Fail(Step::SendTimeout, 0) : Fail(Step::Send, errno);
    const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return Fail(Step::Send, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void RawPortConnection::Close() {
  if (socket_ < 0) return;
  ::shutdown(socket_, SHUT_WR);
  ::close(socket_);
  socket_ = -1;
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
      return failure_.systemError == EPIPE || failure_.systemError == ECONNRESET ? ERROR_NETNAME_DELETED
                                                                                 : ERROR_WRITE_FAULT;
  }
  return ERROR_GEN_FAILURE;
}

}  // namespace platform
