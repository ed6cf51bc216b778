#pragma once

// The device simulator: HTTP and HTTPS listeners on a loopback address serving the routes of the
// protocol modules from one device state, with a request log and per-path faults.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "devicesim/device_state.h"
#include "devicesim/faults.h"
#include "devicesim/raw_port.h"
#include "devicesim/request_body.h"
#include "devicesim/request_log.h"
#include "devicesim/routes.h"
#include "devicesim/state_file.h"
#include "devicesim/usb_port.h"

namespace devicesim {

// What an HTTP or HTTPS client may hold up. A request's line and headers must come within the
// deadline (for a connection's first request counted from the connection, TLS handshake
// included) and within the byte cap; a client past either gets 400 and is cut off.
struct HttpLimits {
  std::chrono::milliseconds headerDeadline{10000};
  std::size_t maxHeaderBytes = 64u << 10;
  std::size_t workerThreads = 64;  // connections served at once; more wait their turn
};

struct SimulatorOptions {
  std::string address = "127.0.0.1";  // must be a loopback address
  std::uint16_t httpPort = 0;         // 0: an ephemeral port
  std::uint16_t httpsPort = 0;
  std::size_t maxBodyBytes = 16u << 20;
  HttpLimits httpLimits;
  RequestLimits requestLimits;
  RequestLogLimits logLimits;
  std::uint16_t rawPort = 0;  // the RAW print port (9100 on a device); 0: an ephemeral port
  RawPortLimits rawLimits;
  std::string usbSocketPath;  // the USB channel's socket; none when empty
  UsbLimits usbLimits;
};

class Simulator {
 public:
  // The built-in protocols are registered here; add further routes before Start.
  explicit Simulator(SimulatorOptions options = {});
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Makes the certificate, binds both listeners and starts serving. Throws std::runtime_error
  // (with the reason) for an address that is not loopback or a port that cannot be bound.
  void Start();
  // Ends every held or delayed answer, then stops both listeners. Safe to call more than once.
  void Stop();

  RouteTable& Routes() { return routes_; }
  Device& GetDevice() { return device_; }
  FaultTable& Faults() { return faults_; }
  RequestLog& Log() { return log_; }
  RawPort& Raw() { return rawPort_; }
  UsbPort& Usb() { return usbPort_; }

  // Replaces the device state and sets the faults of a loaded state file.
  void Apply(const SimulatorSetup& setup);

  const std::string& Address() const { return options_.address; }
  std::uint16_t HttpPort() const { return httpPort_; }
  std::uint16_t HttpsPort() const { return httpsPort_; }
  std::uint16_t RawPortNumber() const { return rawPort_.Port(); }
  std::string CertificatePem() const { return certificatePem_; }  // empty before Start

 private:
  struct Running;

  const SimulatorOptions options_;
  RouteTable routes_;
  Device device_;
  FaultTable faults_;
  RequestLog log_;
  RawPort rawPort_{log_, options_.rawLimits};
  UsbPort usbPort_{routes_, device_, log_, options_.usbLimits, options_.requestLimits};
  std::uint16_t httpPort_ = 0;
  std::uint16_t httpsPort_ = 0;
  std::string certificatePem_;
  std::unique_ptr<Running> running_;
};

// Whether `address` is a numeric loopback address (127.0.0.0/8 or ::1).
bool IsLoopbackAddress(const std::string& address);

}  // namespace devicesim
