#pragma once

// The hive files under <root>/registry/: which file holds which hive, the lock that lets several
// processes share a hive, and this process's copy of each hive, read again whenever the file was
// replaced since.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "registry_hive.h"

namespace platform::registry {

// The machine hive's name; user hives are named by the user's SID.
inline constexpr std::string_view kMachineHive = "machine";

// "S-1-5-21-0-0-0-<uid>".
std::string UserSid(std::uint32_t uid);
std::string CurrentUserSid();

// The SIDs of the user hive files present, and the current user's, in name order.
std::vector<std::string> UserHives();

enum class Access { Read, Write };

// A step run on a locked, current hive. It sets `changed` when it altered the hive, and alters
// it only when it then answers ERROR_SUCCESS.
using HiveStep = std::function<LONG(Hive& hive, bool& changed)>;

// Runs `step` on the hive `name` under the hive's lock (shared for Read, exclusive for Write).
// A Write step's change is written to the file; when that fails the change is dropped and the
// call answers ERROR_CANTWRITE (ERROR_OUTOFMEMORY when the hive would outgrow its cap). Before
// the step runs: ERROR_BADDB for a damaged hive file, ERROR_ACCESS_DENIED for one this user may
// not use, ERROR_CANTOPEN or ERROR_CANTREAD when it cannot be reached.
LONG WithHive(std::string_view name, Access access, const HiveStep& step);

}  // namespace platform::registry
