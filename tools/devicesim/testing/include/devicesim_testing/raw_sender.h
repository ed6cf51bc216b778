#pragma once

// A sender of jobs to the simulator's RAW port on loopback.
#include <cstdint>
#include <string>

namespace devicesim::testing {

// Connects to the port, sends `bytes`, and closes (or, with `close` false, keeps the socket and
// returns it for the test to close).
int SendRawJob(std::uint16_t port, const std::string& bytes, bool close = true);

}  // namespace devicesim::testing
