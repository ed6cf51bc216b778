#pragma once

// Every request the simulator received, for tests to read back. Thread-safe and bounded: the
// oldest entries make room when the count or the bytes of kept bodies would pass the limits.
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devicesim/exchange.h"

namespace devicesim {

struct LoggedRequest {
  std::chrono::system_clock::time_point time;
  std::string scheme;
  std::string version;  // "HTTP/1.0" or "HTTP/1.1"
  // The request line and the header lines as they came, in their order, without their line ends.
  std::string requestLine;
  std::vector<std::string> headerLines;
  std::string method;
  std::string path;
  std::string target;
  Headers headers;
  std::string body;
  bool bodyTruncated = false;  // the body alone was larger than the log's byte limit

  std::string Header(std::string_view name) const;  // empty when absent
};

struct RequestLogLimits {
  std::size_t maxEntries = 1024;
  std::size_t maxBodyBytes = 64u << 20;  // all kept bodies together
};

class RequestLog {
 public:
  explicit RequestLog(RequestLogLimits limits = {}) : limits_(limits) {}

  void Add(LoggedRequest entry);
  std::vector<LoggedRequest> Entries() const;  // oldest first
  std::vector<LoggedRequest> ForPath(std::string_view path) const;
  std::size_t Size() const;
  void Clear();

 private:
  const RequestLogLimits limits_;
  mutable std::mutex mutex_;
  std::deque<LoggedRequest> entries_;
  std::size_t bodyBytes_ = 0;
};

}  // namespace devicesim
