/*
 * Carries one connection's bytes for the HTTP library, over a plain socket or TLS. Fill loads a
 * fixed buffer and read hands out pieces of it; between BeginHeaders and EndHeaders, read also
 * counts the bytes and keeps them for Head. Reads and writes try the call first and wait only when
 * it would block. The deadline is set once per operation, so retries do not extend it.
 */
#include "guarded_stream.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/host_address.h"
#include "platform/poll_until.h"

namespace devicesim {
namespace {

using Steady = std::chrono::steady_clock;

// Whether `fd` becomes ready for `events` before `deadline`.
bool WaitFor(int fd, short events, Steady::time_point deadline) {
  return platform::PollUntil(fd, events, deadline) > 0;
}

// getpeername and getsockname share a signature, so one function serves both. On failure `ip` and
// `port` keep the values the caller gave them.
void Describe(int socket, int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (name(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
  ip = platform::NumericHost(address);
  port = platform::AddressPort(address);
}

}  // namespace

RequestHead SplitRequestHead(std::string_view bytes) {
  RequestHead head;
  bool first = true;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    // Without a line feed `end` is npos and the rest is taken, so a head that broke off keeps its
    // last partial line. "GET / HTTP/1.1\r\nHost: a\r\n\r\n" gives the request line and the one
    // header line "Host: a".
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;  // the empty line that ends the head
    if (first)
      head.requestLine = line;
    else
      head.headerLines.emplace_back(line);
    first = false;
  }
  return head;
}

GuardedStream::GuardedStream(int socket, SSL* tls, std::chrono::seconds readTimeout, std::chrono::seconds writeTimeout)
    : socket_(socket), tls_(tls), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

void GuardedStream::BeginHeaders(Steady::time_point deadline, std::size_t maxBytes) {
  inHeaders_ = true;
  headerDeadline_ = deadline;
  headerBytesLeft_ = maxBytes;
  // Only the kept head is dropped. The read buffer stays, as it may already hold the start of this
  // request, received together with the one before.
  head_.clear();
}

bool GuardedStream::WaitForMore(Steady::time_point deadline) const {
  // Bytes may wait in the buffer or, already decrypted, in the TLS layer; polling the socket alone
  // would miss both.
  return begin_ < end_ || (tls_ && SSL_pending(tls_) > 0) || WaitFor(socket_, POLLIN, deadline);
}

bool GuardedStream::is_writable() const { return WaitFor(socket_, POLLOUT, Steady::now() + writeTimeout_); }

// The library reads a head a byte at a time, so what is kept of it ends where the library's
// reading of it ended.
ssize_t GuardedStream::read(char* ptr, size_t size) {
  if (begin_ == end_) {
    const ssize_t n = Fill();
    // A time-out or failure within the headers marks the connection as cut off; an orderly end, 0,
    // does not.
    if (n < 0 && inHeaders_) cutOff_ = true;
    if (n <= 0) return n;
  }
  std::size_t take = std::min(size, end_ - begin_);
  if (inHeaders_) {
    // Tested before bytes are handed out, so a head of exactly the cap passes: with a cap of 100,
    // the read for byte 101 fails.
    if (headerBytesLeft_ == 0) {
      cutOff_ = true;
      return -1;
    }
    take = std::min(take, headerBytesLeft_);
    headerBytesLeft_ -= take;
    head_.append(buffer_ + begin_, take);
  }
  std::copy_n(buffer_ + begin_, take, ptr);
  begin_ += take;
  return static_cast<ssize_t>(take);
}

ssize_t GuardedStream::write(const char* ptr, size_t size) {
  const auto deadline = Steady::now() + writeTimeout_;
  for (;;) {
    if (tls_) {
      // SSL_write takes an int, hence the bound on the size. A retry has to repeat the same buffer
      // and length, which this loop does.
      const int n = SSL_write(tls_, ptr, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
      if (n > 0) return n;
      if (!Wait(SSL_get_error(tls_, n), deadline)) return -1;
      continue;
    }
    // MSG_NOSIGNAL makes a write to a closed connection return an error where SIGPIPE would
    // otherwise end the process.
    const ssize_t n = ::send(socket_, ptr, size, MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(socket_, POLLOUT, deadline)) return -1;
  }
}

void GuardedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  Describe(socket_, ::getpeername, ip, port);
}

void GuardedStream::get_local_ip_and_port(std::string& ip, int& port) const {
  Describe(socket_, ::getsockname, ip, port);
}

// Waits as a TLS call that could not go on asks; false when it failed or the time is up.
bool GuardedStream::Wait(int tlsError, Steady::time_point deadline) const {
  // TLS may need to read in order to write and the other way round, so the error, not the calling
  // operation, decides what to wait for.
  if (tlsError == SSL_ERROR_WANT_READ) return WaitFor(socket_, POLLIN, deadline);
  if (tlsError == SSL_ERROR_WANT_WRITE) return WaitFor(socket_, POLLOUT, deadline);
  return false;
}

// Reads what is there into the buffer: the count, 0 at the end, -1 on failure or time-out.
ssize_t GuardedStream::Fill() {
  Steady::time_point deadline = Steady::now() + readTimeout_;
  // The earlier limit holds: with a read time-out of 5 seconds and 2 left for the headers, the
  // wait ends after 2.
  if (inHeaders_) deadline = std::min(deadline, headerDeadline_);
  // Loses nothing, because read calls Fill only once the buffer is used up.
  begin_ = end_ = 0;
  for (;;) {
    if (tls_) {
      const int n = SSL_read(tls_, buffer_, sizeof buffer_);
      if (n > 0) {
        end_ = static_cast<std::size_t>(n);
        return n;
      }
      const int error = SSL_get_error(tls_, n);
      // The peer ended TLS properly. A connection that just breaks off is another error, for which
      // Wait returns false, and so ends in -1.
      if (error == SSL_ERROR_ZERO_RETURN) return 0;
      if (!Wait(error, deadline)) return -1;
      continue;
    }
    const ssize_t n = ::recv(socket_, buffer_, sizeof buffer_, 0);
    // Zero means that the peer has finished sending; the buffer then stays empty and read passes
    // the 0 on.
    if (n >= 0) {
      end_ = static_cast<std::size_t>(n);
      return n;
    }
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(socket_, POLLIN, deadline)) return -1;
  }
}

}  // namespace devicesim
