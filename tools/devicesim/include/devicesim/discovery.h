#pragma once

// The device's answer to the network search agent's discovery probe: a UDP responder on a
// loopback address and port that answers each probe with the device's addresses, names, ROM
// version and ports (the exchange is described in searchagent/discovery_wire.h).
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "devicesim/device_state.h"

namespace devicesim {

// Device settings the answer reads besides the identity (empty when not set).
inline constexpr std::string_view kIpv6AddressSetting = "ipv6address";
inline constexpr std::string_view kNetbiosNameSetting = "netbiosname";

struct DiscoveryOptions {
  std::string address = "127.0.0.1";  // must be a loopback address
  std::uint16_t port = 0;             // 0: an ephemeral port
  std::uint16_t httpPort = 0;         // the ports the answer reports
  std::uint16_t httpsPort = 0;
};

class DiscoveryResponder {
 public:
  DiscoveryResponder(Device& device, DiscoveryOptions options);
  ~DiscoveryResponder();
  DiscoveryResponder(const DiscoveryResponder&) = delete;
  DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

  // Binds and starts answering. Throws std::runtime_error for an address that is not loopback
  // or a port that cannot be bound.
  void Start();
  void Stop();  // safe to call more than once

  std::uint16_t Port() const { return port_; }
  // Probes answered so far; datagrams that are not probes get no answer and are not counted.
  std::size_t ProbesAnswered() const { return answered_.load(); }

 private:
  void Serve();

  Device& device_;
  const DiscoveryOptions options_;
  int socket_ = -1;
  int wake_[2] = {-1, -1};  // a pipe that ends the serving thread
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> answered_{0};
  std::thread thread_;
};

}  // namespace devicesim
