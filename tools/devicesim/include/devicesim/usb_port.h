#pragma once

// The device's USB channel as the Still Image stand-in reaches it: a Unix stream socket speaking
// the frames of platform/sti_channel.h. A raw write carries an HTTP-shaped request (see
// usb_request.h), answered like the same request over HTTP; the answer waits to be read as a
// 32-bit little-endian length and the body. The scan box's page download lives only here:
// GETFILE picks a page, each GETDATA answers CODE (600, or 603 for the last block) and DATASIZE
// (hexadecimal) followed by that many raw bytes of the page.
//
// Every open, lock (the result in hexadecimal as target), unlock, escape (the function in
// hexadecimal as target, its input as body), request and unparsable write goes to the request log
// with scheme "usb", each with its method ("OPEN", "LOCK", "UNLOCK", "ESCAPE", the request's own,
// "WRITE"). Bounded: a few connections at once, frames within kStiMaxPayload, a lock wait
// within a cap.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "devicesim/device_state.h"
#include "devicesim/request_body.h"
#include "devicesim/request_log.h"
#include "devicesim/routes.h"
#include "scanbox/scan_box_protocol.h"

namespace devicesim {

// The USB id text the simulated device reports: the maker's vendor id.
inline constexpr std::u16string_view kUsbMatchingDeviceId = scanbox::kMakerUsbDeviceId;

struct UsbLimits {
  std::size_t blockBytes = 65536;  // raw bytes of one GETDATA block
  std::size_t maxConnections = 8;  // further connections are closed at once
  std::chrono::milliseconds maxLockWait{60000};
};

// How the device misbehaves on its USB channel, for the tests of its hosts.
struct UsbFaults {
  std::map<std::string, int> codeByCommand{};  // a scan box COMMAND answered with only this CODE
  bool lockBusy = false;                       // every lock fails at once, as if another host held it
  bool escapeNotImplemented = false;           // Escape answers E_NOTIMPL
  bool emptyAnswer = false;                    // answers are framed with length 0 and no body
  bool shortBlock = false;                     // a GETDATA block lacks its last byte
};

class UsbPort {
 public:
  UsbPort(const RouteTable& routes, Device& device, RequestLog& log, UsbLimits limits, RequestLimits requestLimits);
  ~UsbPort();
  UsbPort(const UsbPort&) = delete;
  UsbPort& operator=(const UsbPort&) = delete;

  // Listens at `path` (a stale socket file there is replaced; one in use is not) and serves.
  // Throws std::runtime_error with the reason when it cannot.
  void Start(const std::string& path);
  // Ends every connection, drops the lock and removes the socket file. Safe to call more than once.
  void Stop();

  const std::string& Path() const { return path_; }
  void SetFaults(UsbFaults faults);

 private:
  struct Running;
  struct Connection;
  void Serve(int socket);
  std::string Handle(Connection& connection, std::uint32_t operation, const std::string& payload,
                     std::uint32_t& result);
  std::uint32_t Lock(Connection& connection, std::chrono::milliseconds wait);
  void Unlock(const Connection& connection);
  bool LockedByOther(const Connection& connection);
  void Write(Connection& connection, const std::string& bytes);
  std::string Answer(Connection& connection, const Request& request, std::string& block);
  void Log(const Connection& connection, const std::string& method, const std::string& target, std::string body);

  const RouteTable& routes_;
  Device& device_;
  RequestLog& log_;
  const UsbLimits limits_;
  const RequestLimits requestLimits_;
  std::string path_;
  std::unique_ptr<Running> running_;

  std::mutex mutex_;
  UsbFaults faults_;
  std::uint64_t lockHolder_ = 0;  // the connection holding the lock; 0 for none
  std::uint64_t nextConnection_ = 0;
  std::optional<std::string> download_;  // the page GETFILE picked, while its blocks are read
  std::size_t downloadOffset_ = 0;
};

}  // namespace devicesim
