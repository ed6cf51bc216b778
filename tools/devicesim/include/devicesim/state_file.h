#pragma once

// The simulator's state file: a small text file that sets the device's identity, settings and
// users and the faults of paths before the simulator starts.
//
//   # comment (also ";"); blank lines are ignored; keys are not case-sensitive
//   [device]
//   model = Simulated MFP          also: name, serial, rom, ip, mac
//   [settings]
//   securitypolicy = 2             any name: the texts the device reports
//   [user alice]                   one section per user; the name may not hold ":"
//   password = secret
//   displayname = Alice Example
//   group = Sales
//   [fault /cgi-bin/GetMachineSettings.cgi]
//   action = status                answer, no-answer, close, status, malformed, empty
//   status = 503                   200 to 599, with action status (alone, it implies it)
//   delay_ms = 250                 0 to 600000, before the action
//   [scanbox], [folder ID], [document ID]: the scan box (devicesim/scan_box_state.h)
//
// Values run from after "=" to the end of the line, blanks around them removed. The file must be
// UTF-8, at most kMaxStateFileBytes long, without control characters other than tabs.
#include <cstddef>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "devicesim/device_state.h"
#include "devicesim/faults.h"

namespace devicesim {

inline constexpr std::size_t kMaxStateFileBytes = 1u << 20;

struct SimulatorSetup {
  DeviceState state;
  std::map<std::string, Fault> faults;  // by path
};

class StateFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws StateFileError naming the line and what is wrong with it. `folder` is where pictures of
// picture pages are found (none: picture pages are refused).
SimulatorSetup ParseStateFile(std::string_view text, const std::filesystem::path& folder = {});
// Throws StateFileError naming the file (unreadable, too large, or a parse error).
SimulatorSetup LoadStateFile(const std::filesystem::path& path);

}  // namespace devicesim
