#pragma once

// The simulator's plain HTTP connections run on a stream of its own, so that the request log
// keeps each request's head as it came on the wire: the HTTP library parses the head into a map
// that keeps neither the exact lines nor their order. The stream hands the library the same bytes
// it would have read itself and records, per request, the bytes up to the empty line that ends
// the head.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devicesim {

// A request head as received: the request line and the header lines, without their line ends.
struct RequestHead {
  std::string requestLine;
  std::vector<std::string> headerLines;
};

// Splits the bytes of a head, its empty line excluded. Lines end in CR LF or a lone LF.
RequestHead SplitRequestHead(std::string_view bytes);

// A connection's socket as the HTTP library's stream, with the library's time limits, recording
// each request's head (the first `maxHeadBytes` bytes; a longer head is not kept).
class HeadRecordingStream : public httplib::Stream {
 public:
  struct Limits {
    std::chrono::microseconds read{std::chrono::seconds(5)};
    std::chrono::microseconds write{std::chrono::seconds(5)};
    std::size_t maxHeadBytes = 64 * 1024;
  };

  HeadRecordingStream(int socket, Limits limits);

  // Starts recording the next request's head.
  void StartHead();
  // The head read since StartHead, once its empty line came and when it fitted the limit.
  std::optional<RequestHead> Head() const;
  // Whether bytes of a next request arrive within `timeout`.
  bool WaitReadable(std::chrono::microseconds timeout) const;

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* data, std::size_t size) override;
  ssize_t write(const char* data, std::size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return socket_; }

 private:
  void Record(const char* data, std::size_t size);

  const int socket_;
  const Limits limits_;
  std::string buffer_;
  std::size_t bufferStart_ = 0;
  std::size_t bufferEnd_ = 0;
  std::string head_;
  bool headDone_ = false;
  bool headTooLong_ = false;
};

// Serves the requests of one plain HTTP connection on a HeadRecordingStream, as the library does
// on its own stream: up to `maxRequests` requests while `running` and the client sends another
// within `keepAlive`; `serve` is the library's request handling. Closes the socket.
struct ConnectionRules {
  std::size_t maxRequests = 5;
  std::chrono::microseconds keepAlive{std::chrono::seconds(5)};
  HeadRecordingStream::Limits stream;
};
bool ServeRecordingHeads(int socket, const ConnectionRules& rules, const std::function<bool()>& running,
                         const std::function<bool(httplib::Stream&, bool closeConnection, bool& closed)>& serve);

// The head of the request the calling thread is answering, on a connection that
// ServeRecordingHeads serves; nothing elsewhere (HTTPS), or for a head past the limit.
std::optional<RequestHead> CurrentRequestHead();

}  // namespace devicesim
