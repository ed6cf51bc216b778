#pragma once

// What the agent reads from and writes to Findhawk.ini, under the file's named lock.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "searchagent/discovery_wire.h"

// The agent's own key in "Application": the addresses the probe goes to, separated by commas or
// blanks; the limited broadcast address when missing.
inline constexpr char16_t kProbeAddressesKey[] = u"ProbeAddresses";
inline constexpr char kDefaultProbeAddresses[] = "255.255.255.255";

struct AgentSettings {
  std::vector<std::string> probeAddresses;
  std::chrono::seconds sendTimeout{4};
};

// Reads the agent's settings; nothing (with `error`) when the file cannot be locked.
bool ReadAgentSettings(const std::filesystem::path& file, AgentSettings& settings, std::string& error);

// Replaces the detected devices of the file by `devices`. A device whose IPv4 address was the
// user's last choice keeps that mark. False (with `error`) when the file cannot be written.
bool WriteResults(const std::filesystem::path& file, const std::vector<findhawk_discovery::DeviceAnswer>& devices,
                  std::string& error);
