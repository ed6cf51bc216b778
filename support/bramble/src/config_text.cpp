/*
 * Turns settings text into a map and back. parse() goes line by line and puts the current section
 * before each key, while format() writes full keys and no sections, so "net.port = 80" reads back
 * as the same entry. The can_carry checks refuse text that this round trip would change.
 */
#include "config_text.h"

#include <charconv>

#include "platform/ascii.h"

namespace bramble::config_text {
namespace {

constexpr std::string_view kBlank = " \t\r\n";

std::string_view trim(std::string_view text) { return platform::AsciiTrim(text, kBlank); }

}  // namespace

config::value_map parse(std::string_view text) {
  config::value_map values;
  std::string section_prefix;
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    // The comment is cut before trimming, so "a = 1 # x" gives the value "1".
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // After "[net]", "port = 80" is stored as "net.port"; the prefix lasts until the next
      // section line.
      section_prefix.assign(line.substr(1, line.size() - 2));
      section_prefix += '.';
      continue;
    }
    // Only the first "=" splits, so a value may contain more of them.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
      throw config_syntax_error(line_number, "settings file line " + std::to_string(line_number) +
                                                 " is neither a section nor a key and value");
    std::string key = section_prefix;
    key += trim(line.substr(0, equals));
    values[std::move(key)] = std::string(trim(line.substr(equals + 1)));
  }
  return values;
}

bool can_carry_value(std::string_view value) {
  return value.find_first_of("#\r\n") == std::string_view::npos && trim(value).size() == value.size();
}

bool can_carry_key(std::string_view key) {
  // A key "[a" with the value "b]" would be written "[a = b]" and read back as a section.
  return can_carry_value(key) && key.find('=') == std::string_view::npos && !key.starts_with('[');
}

std::string format(const config::value_map& values) {
  std::string text;
  for (const auto& [key, value] : values) {
    text += key;
    text += " = ";
    text += value;
    text += '\n';
  }
  return text;
}

std::string version_text(double version) {
  char buffer[400];  // the largest double in fixed notation fits
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, version, std::chars_format::fixed, 2);
  if (ec != std::errc()) return "0.00";
  return std::string(buffer, end);
}

bool parse_number(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be used: "1.5x" gives false, although value has already become 1.5.
  return ec == std::errc() && ptr == end;
}

}  // namespace bramble::config_text
