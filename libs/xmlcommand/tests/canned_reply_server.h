#pragma once

// A server on loopback that answers every connection with the same bytes, whatever they are: for
// replies the simulator, being a proper HTTP server, cannot give (a garbage status line, a huge
// header, a body cut short).
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace xwire_testing {

class CannedReplyServer {
 public:
  explicit CannedReplyServer(std::string reply);
  ~CannedReplyServer();
  CannedReplyServer(const CannedReplyServer&) = delete;
  CannedReplyServer& operator=(const CannedReplyServer&) = delete;

  std::uint16_t Port() const { return port_; }

 private:
  void Serve();

  const std::string reply_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace xwire_testing
