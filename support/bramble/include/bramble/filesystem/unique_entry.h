#pragma once

// New folders whose names no other folder has: parent / prefix + time stamp + counter, where the
// stamp is the local time of the call ("%04d%02d%02d" date, then hour, minute, second and
// microseconds in decimal without leading zeros) and the counter is 8 upper-case hexadecimal
// digits counting up from 00000000 past every name that already exists.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"

namespace bramble::filesystem {

// The kind of entry to create: the folder kind is the only one.
struct type_directory {
  // Creates `candidate` with any missing parents; false when a folder of that name already
  // existed. Any other failure throws std::filesystem::filesystem_error.
  static bool create(const std::filesystem::path& candidate);
};

// The time stamp of the names made at `now` (local time).
std::string unique_entry_stamp(std::chrono::system_clock::time_point now);

// Creates the first free candidate and returns its path (built for type_directory); bramble::runtime_error when the
// counter runs out (at `counter_limit`, by default every 32-bit value but the largest).
template <class Kind>
std::shared_ptr<std::filesystem::path> create_unique_entry(const std::filesystem::path& parent,
                                                           const std::string& prefix, platform::Clock& clock,
                                                           std::uint32_t counter_limit = UINT32_MAX);

std::shared_ptr<std::filesystem::path> create_unique_directory(const std::filesystem::path& parent,
                                                               const std::string& prefix,
                                                               platform::Clock& clock = platform::SystemClock());

}  // namespace bramble::filesystem
