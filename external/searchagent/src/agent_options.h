#pragma once

// The search agent's command line: /F"<Findhawk.ini>" /P<search port> /T<seconds>.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct AgentOptions {
  std::filesystem::path file;
  std::uint16_t port = 61000;
  int timeout = 4;  // seconds the search lasts at most
};

// The options from argv[1...] (the words the command line splits into); nothing with `error`
// for a missing file, an unknown word or a bad number.
std::optional<AgentOptions> ParseAgentOptions(const std::vector<std::string>& arguments, std::string& error);
