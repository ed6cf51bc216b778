#include "guarded_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "platform/host_address.h"
#include "platform/poll_until.h"

namespace devicesim {
namespace {

using Steady = std::chrono::steady_clock;

// Whether `fd` becomes ready for `events` before `deadline`.
bool WaitFor(int fd, short events, Steady::time_point deadline) {
  return platform::PollUntil(fd, events, deadline) > 0;
}

void Describe(int socket, int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (name(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
  ip = platform::NumericHost(address);
  port = platform::AddressPort(address);
}

// One connection, plain or TLS, with its own read buffer: httplib reads request lines a byte at a
// time. While a request's headers are read, the reads end at their deadline and the bytes count
// against the cap.
class GuardedStream final : public httplib::Stream {
 public:
  GuardedStream(int socket, SSL* tls, std::chrono::seconds readTimeout, std::chrono::seconds writeTimeout)
      : socket_(socket), tls_(tls), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

  void BeginHeaders(Steady::time_point deadline, std::size_t maxBytes) {
    inHeaders_ = true;
    headerDeadline_ = deadline;
    headerBytesLeft_ = maxBytes;
  }
  void EndHeaders() { inHeaders_ = false; }
  // Whether headers went past their deadline or cap: the connection is then ended.
  bool CutOff() const { return cutOff_; }

  // Whether more bytes come (or are here already) within `timeout`.
  bool WaitForMore(std::chrono::seconds timeout) const {
    return begin_ < end_ || (tls_ && SSL_pending(tls_) > 0) || WaitFor(socket_, POLLIN, Steady::now() + timeout);
  }

  bool is_readable() const override { return WaitForMore(readTimeout_); }
  bool is_writable() const override { return WaitFor(socket_, POLLOUT, Steady::now() + writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (begin_ == end_) {
      const ssize_t n = Fill();
      if (n < 0 && inHeaders_) cutOff_ = true;
      if (n <= 0) return n;
    }
    std::size_t take = std::min(size, end_ - begin_);
    if (inHeaders_) {
      if (headerBytesLeft_ == 0) {
        cutOff_ = true;
        return -1;
      }
      take = std::min(take, headerBytesLeft_);
      headerBytesLeft_ -= take;
    }
    std::copy_n(buffer_ + begin_, take, ptr);
    begin_ += take;
    return static_cast<ssize_t>(take);
  }

  ssize_t write(const char* ptr, size_t size) override {
    const auto deadline = Steady::now() + writeTimeout_;
    for (;;) {
      if (tls_) {
        const int n = SSL_write(tls_, ptr, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
        if (n > 0) return n;
        if (!Wait(SSL_get_error(tls_, n), deadline)) return -1;
        continue;
      }
      const ssize_t n = ::send(socket_, ptr, size, MSG_NOSIGNAL);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(socket_, POLLOUT, deadline)) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Describe(socket_, ::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Describe(socket_, ::getsockname, ip, port); }
  socket_t socket() const override { return socket_; }

 private:
  // Waits as a TLS call that could not go on asks; false when it failed or the time is up.
  bool Wait(int tlsError, Steady::time_point deadline) const {
    if (tlsError == SSL_ERROR_WANT_READ) return WaitFor(socket_, POLLIN, deadline);
    if (tlsError == SSL_ERROR_WANT_WRITE) return WaitFor(socket_, POLLOUT, deadline);
    return false;
  }

  // Reads what is there into the buffer: the count, 0 at the end, -1 on failure or time-out.
  ssize_t Fill() {
    Steady::time_point deadline = Steady::now() + readTimeout_;
    if (inHeaders_) deadline = std::min(deadline, headerDeadline_);
    begin_ = end_ = 0;
    for (;;) {
      if (tls_) {
        const int n = SSL_read(tls_, buffer_, sizeof buffer_);
        if (n > 0) {
          end_ = static_cast<std::size_t>(n);
          return n;
        }
        const int error = SSL_get_error(tls_, n);
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (!Wait(error, deadline)) return -1;
        continue;
      }
      const ssize_t n = ::recv(socket_, buffer_, sizeof buffer_, 0);
      if (n >= 0) {
        end_ = static_cast<std::size_t>(n);
        return n;
      }
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(socket_, POLLIN, deadline)) return -1;
    }
  }

  const int socket_;
  SSL* const tls_;
  const std::chrono::seconds readTimeout_, writeTimeout_;
  char buffer_[4096];
  std::size_t begin_ = 0, end_ = 0;
  bool inHeaders_ = false;
  bool cutOff_ = false;
  Steady::time_point headerDeadline_;
  std::size_t headerBytesLeft_ = 0;
};

// The TLS handshake, within `deadline`.
bool Handshake(SSL* tls, int socket, Steady::time_point deadline) {
  for (;;) {
    const int result = SSL_accept(tls);
    if (result == 1) return true;
    const int error = SSL_get_error(tls, result);
    if (error == SSL_ERROR_WANT_READ) {
      if (!WaitFor(socket, POLLIN, deadline)) return false;
    } else if (error == SSL_ERROR_WANT_WRITE) {
      if (!WaitFor(socket, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
}

}  // namespace

GuardedServer::GuardedServer(const HttpLimits& limits, const Certificate* certificate) : limits_(limits) {
  if (!certificate) return;
  tls_.reset(SSL_CTX_new(TLS_server_method()));
  if (!tls_) throw std::runtime_error("cannot make the TLS context");
  SSL_CTX_set_options(tls_.get(), SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
  SSL_CTX_set_min_proto_version(tls_.get(), TLS1_2_VERSION);
  if (SSL_CTX_use_certificate(tls_.get(), certificate->Cert()) != 1 ||
      SSL_CTX_use_PrivateKey(tls_.get(), certificate->Key()) != 1 || SSL_CTX_check_private_key(tls_.get()) != 1)
    throw std::runtime_error("cannot set up TLS with the certificate");
}

GuardedServer::~GuardedServer() = default;

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const auto connected = Steady::now();
  ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
  SSL* tls = nullptr;
  bool served = false;
  if (tls_) {
    tls = SSL_new(tls_.get());
    if (tls && (SSL_set_fd(tls, sock) != 1 || !Handshake(tls, sock, connected + limits_.headerDeadline))) {
      SSL_free(tls);
      tls = nullptr;
    }
  }
  if (!tls_ || tls) {
    GuardedStream stream(sock, tls, std::chrono::seconds(read_timeout_sec_), std::chrono::seconds(write_timeout_sec_));
    for (std::size_t count = keep_alive_max_count_; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
      // A request begins within the keep-alive time; its headers end within the deadline.
      if (!stream.WaitForMore(std::chrono::seconds(keep_alive_timeout_sec_))) break;
      const bool first = count == keep_alive_max_count_;
      stream.BeginHeaders((first ? connected : Steady::now()) + limits_.headerDeadline, limits_.maxHeaderBytes);
      bool closed = false;
      served = process_request(stream, count == 1, closed, [&](httplib::Request& request) {
        stream.EndHeaders();
        request.ssl = tls;
      });
      if (!served || closed || stream.CutOff()) break;
    }
  }
  if (tls) {
    if (served) SSL_shutdown(tls);
    SSL_free(tls);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace devicesim
