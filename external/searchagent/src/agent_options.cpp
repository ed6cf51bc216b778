/*
 * Turns the agent's argument words into options in one pass, starting from the defaults in
 * AgentOptions. The first word that does not fit ends the parse with an error naming it, and a
 * repeated option overrides the earlier one.
 */
#include "agent_options.h"

#include <charconv>

namespace {

bool ParseNumber(std::string_view text, long& value) {
  // The whole text must be consumed, so "12a" fails at the 'a', and an empty text fails too.
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<AgentOptions> ParseAgentOptions(const std::vector<std::string>& arguments, std::string& error) {
  AgentOptions options;
  for (const std::string& word : arguments) {
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) {
      error = "unknown argument \"" + word + "\"";
      return std::nullopt;
    }
    // Setting bit 0x20 folds upper case to lower: 'F' (0x46) becomes 'f' (0x66).
    const char option = static_cast<char>(word[1] | 0x20);
    const std::string_view value = std::string_view(word).substr(2);
    long number = 0;
    if (option == 'f' && !value.empty()) {
      options.file = std::string(value);
    } else if (option == 'p' && ParseNumber(value, number) && number >= 1 && number <= 65535) {
      options.port = static_cast<std::uint16_t>(number);
    } else if (option == 't' && ParseNumber(value, number) && number >= 1 && number <= 60) {
      options.timeout = static_cast<int>(number);
    } else {
      error = "bad argument \"" + word + "\"";
      return std::nullopt;
    }
  }
  if (options.file.empty()) {
    error = "no settings file (/F)";
    return std::nullopt;
  }
  return options;
}
