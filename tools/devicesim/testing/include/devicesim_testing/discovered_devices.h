#pragma once

// Several simulated devices, each a simulator on its own loopback address (127.0.0.2, 127.0.0.3
// ...) with a discovery responder on one search port shared by all, as devices on one network
// answer the search agent's probe on the same port.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devicesim/device_state.h"
#include "devicesim/discovery.h"
#include "devicesim/simulator.h"

namespace devicesim::testing {

struct SimulatedDeviceProfile {
  std::string name;  // the machine name
  std::string romVersion = "1.00";
  std::string netbiosName;
};

class DiscoveredDevices {
 public:
  // Starts one device per profile on 127.0.0.2 upward; throws std::runtime_error when no search
  // port free on every address is found.
  explicit DiscoveredDevices(const std::vector<SimulatedDeviceProfile>& profiles);
  ~DiscoveredDevices();

  std::uint16_t SearchPort() const { return port_; }
  std::size_t Size() const { return devices_.size(); }
  const std::string& Address(std::size_t i) const;
  Simulator& Sim(std::size_t i);
  DiscoveryResponder& Responder(std::size_t i);
  // The addresses joined by commas, as the agent's ProbeAddresses setting takes them.
  std::string AddressList() const;

 private:
  struct One;
  std::vector<std::unique_ptr<One>> devices_;
  std::uint16_t port_ = 0;
};

}  // namespace devicesim::testing
