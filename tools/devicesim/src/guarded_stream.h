#pragma once

// One connection of the simulator's HTTP server, plain or TLS, as the HTTP library's stream. While
// a request's line and headers are read, the reads end at their deadline, the bytes count against
// a cap, and they are kept: the library parses the head into a map that keeps neither the exact
// lines nor their order, and the request log wants them as they came.
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace devicesim {

// A request head as received: the request line and the header lines, without their line ends.
struct RequestHead {
  std::string requestLine;
  std::vector<std::string> headerLines;
};

// Splits the bytes of a head up to its first empty line. Lines end in CR LF or a lone LF.
RequestHead SplitRequestHead(std::string_view bytes);

class GuardedStream final : public httplib::Stream {
 public:
  // `tls` null: plain. The socket is non-blocking or the reads wait as the socket does.
  GuardedStream(int socket, SSL* tls, std::chrono::seconds readTimeout, std::chrono::seconds writeTimeout);

  // A request's head begins: it must be read by `deadline` and within `maxBytes`.
  void BeginHeaders(std::chrono::steady_clock::time_point deadline, std::size_t maxBytes);
  void EndHeaders() { inHeaders_ = false; }
  // The head read since BeginHeaders.
  RequestHead Head() const { return SplitRequestHead(head_); }
  // Whether headers went past their deadline or cap: the connection is then ended.
  bool CutOff() const { return cutOff_; }

  // Whether more bytes come (or are here already) by `deadline`.
  bool WaitForMore(std::chrono::steady_clock::time_point deadline) const;

  bool is_readable() const override { return WaitForMore(std::chrono::steady_clock::now() + readTimeout_); }
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return socket_; }

 private:
  bool Wait(int tlsError, std::chrono::steady_clock::time_point deadline) const;
  ssize_t Fill();

  const int socket_;
  SSL* const tls_;
  const std::chrono::seconds readTimeout_, writeTimeout_;
  char buffer_[4096];
  std::size_t begin_ = 0, end_ = 0;
  bool inHeaders_ = false;
  bool cutOff_ = false;
  std::chrono::steady_clock::time_point headerDeadline_;
  std::size_t headerBytesLeft_ = 0;
  std::string head_;
};

}  // namespace devicesim
