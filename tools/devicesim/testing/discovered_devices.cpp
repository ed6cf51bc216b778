/*
 * Starts one simulator per profile, each on its own loopback address, and then a discovery
 * responder for each, all on one shared port. The simulators come first because the responders are
 * given their HTTP and HTTPS ports. If no common port is found, the constructor throws.
 */
#include "devicesim_testing/discovered_devices.h"

#include <stdexcept>

namespace devicesim::testing {

struct DiscoveredDevices::One {
  explicit One(const std::string& address) : simulator(OptionsFor(address)) {}
  static SimulatorOptions OptionsFor(const std::string& address) {
    SimulatorOptions options;
    options.address = address;
    return options;
  }
  std::string address;
  // Declared before the responder, which is built on this simulator's device and so is destroyed
  // first.
  Simulator simulator;
  std::unique_ptr<DiscoveryResponder> responder;
};

DiscoveredDevices::DiscoveredDevices(const std::vector<SimulatedDeviceProfile>& profiles) {
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    const std::string address = "127.0.0." + std::to_string(i + 2);
    auto one = std::make_unique<One>(address);
    one->address = address;
    // Set before Start, so the device has its profile from the first request on.
    one->simulator.GetDevice().Update([&](DeviceState& state) {
      state.identity.name = profiles[i].name;
      state.identity.romVersion = profiles[i].romVersion;
      if (!profiles[i].netbiosName.empty()) state.settings[std::string(kNetbiosNameSetting)] = profiles[i].netbiosName;
    });
    one->simulator.Start();
    devices_.push_back(std::move(one));
  }
  // The first responder picks the port; the others must get the same one on their addresses.
  for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
    std::vector<std::unique_ptr<DiscoveryResponder>> responders;
    std::uint16_t port = 0;
    try {
      for (auto& one : devices_) {
        auto responder = std::make_unique<DiscoveryResponder>(
            one->simulator.GetDevice(),
            DiscoveryOptions{one->address, port, one->simulator.HttpPort(), one->simulator.HttpsPort()});
        responder->Start();
        // Port 0 lets the first responder choose; from here on the rest are asked for that number.
        port = responder->Port();
        responders.push_back(std::move(responder));
      }
    } catch (const std::runtime_error&) {
      // Leaving the iteration drops the responders already started in this attempt.
      continue;  // taken on one address: try another port
    }
    // Handed over only once the whole set has started.
    for (std::size_t i = 0; i < devices_.size(); ++i) devices_[i]->responder = std::move(responders[i]);
    port_ = port;
  }
  // An empty profile list is allowed and leaves the port at 0.
  if (port_ == 0 && !devices_.empty()) throw std::runtime_error("no search port free on every device address");
}

DiscoveredDevices::~DiscoveredDevices() {
  for (auto& one : devices_) {
    if (one->responder) one->responder->Stop();
    one->simulator.Stop();
  }
}

// An index out of range throws std::out_of_range, here and in the two accessors below.
const std::string& DiscoveredDevices::Address(std::size_t i) const { return devices_.at(i)->address; }
Simulator& DiscoveredDevices::Sim(std::size_t i) { return devices_.at(i)->simulator; }
DiscoveryResponder& DiscoveredDevices::Responder(std::size_t i) { return *devices_.at(i)->responder; }

std::string DiscoveredDevices::AddressList() const {
  std::string list;
  for (const auto& one : devices_) list += (list.empty() ? "" : ",") + one->address;
  return list;
}

}  // namespace devicesim::testing
