#pragma once

// cpp-httplib's server with bounds on what a client may hold up: each request's line and headers
// must arrive within a deadline (counted from the connection, its TLS handshake included, for the
// first request; from the moment the next one starts for later ones) and within a byte cap. A
// client past either is answered 400 and cut off, so slow or endless headers hold a worker for a
// bounded time. HTTPS is spoken with its own TLS layer, under the same deadline. Each request's
// head is kept as it came, for the request log (guarded_stream.h).
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>

#include "certificate.h"
#include "devicesim/simulator.h"
#include "guarded_stream.h"

namespace devicesim {

class GuardedServer : public httplib::Server {
 public:
  // With a certificate the server speaks HTTPS. Throws std::runtime_error when TLS cannot be set up.
  GuardedServer(const HttpLimits& limits, const Certificate* certificate);
  ~GuardedServer() override;

 private:
  bool process_and_close_socket(socket_t sock) override;
  // Whether a request's first bytes come by `deadline`; false as well once the server stops.
  bool RequestBegins(const GuardedStream& stream, std::chrono::steady_clock::time_point deadline) const;

  struct FreeContext {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
  };

  const HttpLimits limits_;
  std::unique_ptr<SSL_CTX, FreeContext> tls_;
};

// The head of the request the calling thread is answering on a GuardedServer; empty elsewhere.
RequestHead CurrentRequestHead();

}  // namespace devicesim
