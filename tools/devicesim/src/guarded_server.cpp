/*
 * Serves a connection from its TLS handshake, if there is one, through its requests to the close.
 * GuardedStream enforces the header limits: BeginHeaders starts them before the library reads a
 * request, and the callback given to process_request ends them. Meanwhile a thread-local pointer
 * names the stream, which is how CurrentRequestHead finds the head without being passed anything.
 */
#include "guarded_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/poll_until.h"

namespace devicesim {
namespace {

using Steady = std::chrono::steady_clock;

// One per thread, so connections served at the same time do not mix; a handler that moves its work
// to another thread gets an empty head there.
thread_local const GuardedStream* tServing = nullptr;

// Names the stream the thread serves while it exists.
class Serving {
 public:
  explicit Serving(const GuardedStream& stream) { tServing = &stream; }
  ~Serving() { tServing = nullptr; }
  // A copy's destructor would clear the pointer while the stream is still being served.
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;
};

// The TLS handshake, within `deadline`.
bool Handshake(SSL* tls, int socket, Steady::time_point deadline) {
  for (;;) {
    // On a non-blocking socket SSL_accept returns before it is done and names the direction it
    // needs; the loop waits for that and calls again, all against the one deadline.
    const int result = SSL_accept(tls);
    if (result == 1) return true;
    const int error = SSL_get_error(tls, result);
    if (error == SSL_ERROR_WANT_READ) {
      if (platform::PollUntil(socket, POLLIN, deadline) <= 0) return false;
    } else if (error == SSL_ERROR_WANT_WRITE) {
      if (platform::PollUntil(socket, POLLOUT, deadline) <= 0) return false;
    } else {
      return false;
    }
  }
}

}  // namespace

GuardedServer::GuardedServer(const HttpLimits& limits, const Certificate* certificate) : limits_(limits) {
  // `tls_` stays null, which makes the server speak plain HTTP.
  if (!certificate) return;
  tls_.reset(SSL_CTX_new(TLS_server_method()));
  if (!tls_) throw std::runtime_error("cannot make the TLS context");
  SSL_CTX_set_options(tls_.get(), SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
  SSL_CTX_set_min_proto_version(tls_.get(), TLS1_2_VERSION);
  // The context takes its own references to the certificate and key, so the Certificate need not
  // outlive the server.
  if (SSL_CTX_use_certificate(tls_.get(), certificate->Cert()) != 1 ||
      SSL_CTX_use_PrivateKey(tls_.get(), certificate->Key()) != 1 || SSL_CTX_check_private_key(tls_.get()) != 1)
    throw std::runtime_error("cannot set up TLS with the certificate");
}

GuardedServer::~GuardedServer() = default;

bool GuardedServer::process_and_close_socket(socket_t sock) {
  // Read before the handshake, whose time therefore counts against the first request: with a 10
  // second deadline and a 4 second handshake, 6 seconds remain for the headers.
  const auto connected = Steady::now();
  ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
  SSL* tls = nullptr;
  bool served = false;
  if (tls_) {
    tls = SSL_new(tls_.get());
    if (tls && (SSL_set_fd(tls, sock) != 1 || !Handshake(tls, sock, connected + limits_.headerDeadline))) {
      // SSL_free leaves the socket open, as SSL_set_fd does not hand over its ownership. With
      // `tls` null the serving block is skipped and the socket closed below.
      SSL_free(tls);
      tls = nullptr;
    }
  }
  if (!tls_ || tls) {
    GuardedStream stream(sock, tls, std::chrono::seconds(read_timeout_sec_), std::chrono::seconds(write_timeout_sec_));
    // Declared after the stream, so the pointer is cleared before the stream is destroyed.
    const Serving serving(stream);
    for (std::size_t count = keep_alive_max_count_; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
      // The first request begins and ends its headers within the deadline from the connection; a
      // later one begins within the keep-alive time, its headers within the deadline from then.
      const bool first = count == keep_alive_max_count_;
      if (!RequestBegins(stream, first ? connected + limits_.headerDeadline
                                       : Steady::now() + std::chrono::seconds(keep_alive_timeout_sec_)))
        break;
      stream.BeginHeaders((first ? connected : Steady::now()) + limits_.headerDeadline, limits_.maxHeaderBytes);
      bool closed = false;
      // `count == 1` tells the library that this is the last request it may take on the
      // connection.
      served = process_request(stream, count == 1, closed, [&](httplib::Request& request) {
        stream.EndHeaders();
        request.ssl = tls;
      });
      // After a cut-off the rest of the head may still arrive and would be taken for a new
      // request.
      if (!served || closed || stream.CutOff()) break;
    }
  }
  if (tls) {
    // SSL_shutdown must not follow a fatal TLS error, so it is called only when the last request
    // went well. It still writes to the socket and so comes before the close.
    if (served) SSL_shutdown(tls);
    SSL_free(tls);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

bool GuardedServer::RequestBegins(const GuardedStream& stream, Steady::time_point deadline) const {
  // Waited for a keep-alive time at a time: a stopping server ends the wait at the next one.
  const std::chrono::seconds slice(keep_alive_timeout_sec_);
  for (;;) {
    // With a deadline 30 seconds away and a keep-alive time of 5, the stop is looked for about
    // every 5 seconds. `until` equals the deadline only in the last slice, where a failed wait
    // means the time is up.
    const Steady::time_point until = std::min(deadline, Steady::now() + slice);
    if (stream.WaitForMore(until)) return true;
    if (until == deadline || svr_sock_ == INVALID_SOCKET) return false;
  }
}

RequestHead CurrentRequestHead() { return tServing ? tServing->Head() : RequestHead(); }

}  // namespace devicesim
