/*
 * Breaks a header value into a lower-case token and its parameters. ParseHeaderValue cuts the text
 * at unquoted semicolons, splits the later pieces at their first "=" and unescapes a quoted
 * right-hand side. The pieces are views into the caller's text; the result holds copies.
 */
#include "header_value.h"

#include "platform/ascii.h"

namespace devicesim {
namespace {

// Splits at semicolons outside quoted strings; false when a quote is left open.
bool SplitParameters(std::string_view value, std::vector<std::string_view>& segments) {
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    // An escaped character is skipped whole, so the \" in `"a\";b"` does not close the string and
    // the semicolon stays inside it.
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
  // Pushed even when empty, so ParseHeaderValue can rely on segments.front().
  segments.push_back(value.substr(start));
  return true;
}

std::optional<std::string> Unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"') return std::string(text);
  if (text.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    // A backslash right before the closing quote has nothing to escape and is kept.
    if (text[i] == '\\' && i + 2 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace

std::optional<std::string> HeaderValue::Parameter(std::string_view name) const {
  // The comparison is exact, so callers pass lower case; the first of duplicate names wins.
  for (const auto& [key, value] : parameters)
    if (key == name) return value;
  return std::nullopt;
}

std::optional<HeaderValue> ParseHeaderValue(std::string_view value) {
  std::vector<std::string_view> segments;
  if (!SplitParameters(value, segments)) return std::nullopt;
  HeaderValue parsed;
  parsed.token = platform::AsciiToLower(platform::AsciiTrim(segments.front()));
  for (std::size_t i = 1; i < segments.size(); ++i) {
    const std::string_view segment = platform::AsciiTrim(segments[i]);
    if (segment.empty()) continue;
    const auto equals = segment.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto unquoted = Unquote(platform::AsciiTrim(segment.substr(equals + 1)));
    if (!unquoted) return std::nullopt;
    parsed.parameters.emplace_back(platform::AsciiToLower(platform::AsciiTrim(segment.substr(0, equals))),
                                   std::move(*unquoted));
  }
  return parsed;
}

}  // namespace devicesim
