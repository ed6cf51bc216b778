#pragma once

// A connection to a device's RAW print port (TCP, port 9100 by default): the spooler's Standard
// TCP/IP port sends finished jobs through it, and so does anything that talks to the port
// directly. Every wait is bounded by the time-out given.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/export.h"
#include "platform/types.h"

namespace platform {

class PLATFORM_API RawPortConnection {
 public:
  enum class Step { None, Create, Resolve, Connect, Send, SendTimeout };
  struct Failure {
    Step step = Step::None;
    int systemError = 0;  // errno, or the resolver's EAI_ code for Resolve
  };

  RawPortConnection() = default;
  ~RawPortConnection();
  RawPortConnection(const RawPortConnection&) = delete;
  RawPortConnection& operator=(const RawPortConnection&) = delete;

  // Resolves `host` (a name or dotted IPv4 address) to its first IPv4 address and connects
  // within `timeout`.
  bool Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
  // Sends all of `bytes`; fails when the device takes no byte for `timeout` or closes.
  bool Send(std::string_view bytes, std::chrono::milliseconds timeout);
  // Ends the sending side and closes the connection.
  void Close();

  const Failure& LastFailure() const { return failure_; }
  // The failure as a Windows error number (ERROR_BAD_NET_NAME, ERROR_CONNECTION_REFUSED,
  // ERROR_SEM_TIMEOUT, ERROR_NETNAME_DELETED ...).
  DWORD LastWindowsError() const;

 private:
  bool Fail(Step step, int error);

  int socket_ = -1;
  Failure failure_;
};

}  // namespace platform
