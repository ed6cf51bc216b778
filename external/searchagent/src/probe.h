#pragma once

// The search itself: a probe to every address on the search port, then the answers until the
// time-out, or until every address has answered from that address.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "searchagent/discovery_wire.h"

struct ProbeRequest {
  std::vector<std::string> addresses;  // dotted IPv4 addresses, broadcast ones included
  std::uint16_t port = 0;
  std::chrono::milliseconds timeout{4000};
  std::chrono::milliseconds sendTimeout{4000};
};

struct ProbeResult {
  bool sent = false;                                      // at least one probe went out
  std::vector<findhawk_discovery::DeviceAnswer> devices;  // one per IPv4 address, sorted by address
  std::vector<std::string> problems;                      // what was dropped, for the agent's output
};

ProbeResult RunProbe(const ProbeRequest& request);
