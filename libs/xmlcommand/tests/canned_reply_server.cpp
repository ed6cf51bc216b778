/*
 * Answers connections one at a time on a background thread: wait for the request head, send the
 * stored bytes, close the sending side, then drain the client. The constructor has the socket
 * listening and the port known before the thread starts, so a client can connect as soon as the
 * object exists. The destructor raises a flag that the accept loop checks between polls, and joins
 * before closing the listener.
 */
#include "canned_reply_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace xwire_testing {
namespace {

// Bounds how long an idle accept loop takes to notice the stop flag.
constexpr int kPollMs = 20;
constexpr std::size_t kMaxRequestBytes = 1u << 20;

// Reads until the request's head is in (its body, if any, is read while draining).
void ReadHead(int socket) {
  std::string request;
  char buffer[4096];
  // Searches the whole text after each read, so a blank line split across two reads is still
  // found. On a timeout or an early close the function just returns, and the reply is sent anyway.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
    pollfd watch{socket, POLLIN, 0};
    if (::poll(&watch, 1, 2000) <= 0) return;
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<std::size_t>(got));
  }
}

// Reads what the client still sends until it closes, so that closing never resets the connection
// before the client has read the reply.
void Drain(int socket) {
  char buffer[4096];
  for (;;) {
    pollfd watch{socket, POLLIN, 0};
    if (::poll(&watch, 1, 2000) <= 0 || ::recv(socket, buffer, sizeof buffer, 0) <= 0) return;
  }
}

}  // namespace

CannedReplyServer::CannedReplyServer(std::string reply) : reply_(std::move(reply)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port lets the system pick a free one; getsockname then writes the chosen port back
  // into the same structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

CannedReplyServer::~CannedReplyServer() {
  stopping_ = true;
  thread_.join();
  ::close(listener_);
}

void CannedReplyServer::Serve() {
  while (!stopping_) {
    pollfd watch{listener_, POLLIN, 0};
    if (::poll(&watch, 1, kPollMs) <= 0) continue;
    const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    ReadHead(socket);
    for (std::size_t sent = 0; sent < reply_.size();) {
      // A send may take only part of the bytes, hence the offset. MSG_NOSIGNAL turns a client that
      // has gone away into an error return instead of a SIGPIPE that would end the test program.
      const ssize_t wrote = ::send(socket, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    ::shutdown(socket, SHUT_WR);
    Drain(socket);
    ::close(socket);
  }
}

}  // namespace xwire_testing
