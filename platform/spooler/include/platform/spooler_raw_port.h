#pragma once

// A connection to a device's RAW print port (TCP, port 9100 by default): the spooler's Standard
// TCP/IP port sends finished jobs through it, and so does anything that talks to the port
// directly. Every wait is bounded by the time-out given. What the device sends back (status
// lines) is read and dropped while the job goes out, so that the device never stalls on it and
// closing never resets the connection over unread bytes.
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

  // Resolves `host` (a name, a dotted IPv4 or an IPv6 address) within `timeout` and connects to
  // its addresses in turn, each within `timeout`, until one takes the connection.
  bool Connect(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout);
  // Sends all of `bytes`; fails when the device takes no byte for `timeout`, resets or closes.
  bool Send(std::string_view bytes, std::chrono::milliseconds timeout);
  // Ends the job: closes the sending side and waits, up to `timeout`, until the device has ended
  // its side with every byte taken. A reset, or bytes the device never took, fail (Send); a device
  // that keeps its side open past `timeout` is done when it has taken every byte, and fails
  // (SendTimeout) otherwise. The connection is closed either way.
  bool Finish(std::chrono::milliseconds timeout);
  // Ends the sending side and closes the connection.
  void Close();
  // Drops the connection at once with a reset: the device learns that the job was cut off.
  void Abort();

  const Failure& LastFailure() const { return failure_; }
  // The failure as a Windows error number (ERROR_BAD_NET_NAME, ERROR_CONNECTION_REFUSED,
  // ERROR_SEM_TIMEOUT, ERROR_NETNAME_DELETED ...).
  DWORD LastWindowsError() const;

 private:
  bool Fail(Step step, int error);
  // Reads and drops what the device has sent; false on a reset.
  bool DropIncoming();

  int socket_ = -1;
  bool deviceEnded_ = false;  // the device has closed its sending side
  Failure failure_;
};

}  // namespace platform
