#pragma once

// HTTP Basic credentials checked against the device's users.
#include <optional>
#include <string>
#include <string_view>

#include "devicesim/device_state.h"

namespace devicesim {

inline constexpr std::string_view kBasicChallenge = "Basic realm=\"device\"";

// The user's name when the Authorization value carries Basic credentials of a device user with
// the right password; nothing for a missing, malformed or wrong one.
std::optional<std::string> AcceptedUser(std::string_view authorization, const DeviceState& state);

}  // namespace devicesim
