#include "header_value.h"

namespace devicesim {
namespace {

// Splits at semicolons outside quoted strings; false when a quote is left open.
bool SplitParameters(std::string_view value, std::vector<std::string_view>& segments) {
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted && c == '\\') {
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      segments.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  if (quoted) return false;
  segments.push_back(value.substr(start));
  return true;
}

std::optional<std::string> Unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"') return std::string(text);
  if (text.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '\\' && i + 2 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::optional<std::string> HeaderValue::Parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters)
    if (key == name) return value;
  return std::nullopt;
}

std::optional<HeaderValue> ParseHeaderValue(std::string_view value) {
  std::vector<std::string_view> segments;
  if (!SplitParameters(value, segments)) return std::nullopt;
  HeaderValue parsed;
  parsed.token = ToLower(TrimBlanks(segments.front()));
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const std::string_view segment = TrimBlanks(segments[i]);
    if (segment.empty()) continue;
    const auto equals = segment.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto unquoted = Unquote(TrimBlanks(segment.substr(equals + 1)));
    if (!unquoted) return std::nullopt;
    parsed.parameters.emplace_back(ToLower(TrimBlanks(segment.substr(0, equals))), std::move(*unquoted));
  }
  return parsed;
}

}  // namespace devicesim
