/*
 * Helpers for both sides of an HTTP exchange: they look up headers and query values in a request
 * and build XML or plain text answers. Request::Header and QueryValue give an empty string for a
 * missing value, so their callers cannot tell it from an empty one.
 */
#include "devicesim/exchange.h"

#include <cstddef>

#include "devicesim/xml_writer.h"
#include "platform/ascii.h"

namespace devicesim {

std::optional<std::string> FindHeader(const Headers& headers, std::string_view name) {
  // The first match wins when a header is repeated.
  for (const auto& [key, value] : headers)
    if (platform::AsciiEqualsNoCase(key, name)) return value;
  return std::nullopt;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '+' stands for a space, as in form encoding. A '%' without two hex digits after it is kept
    // as it is, so "100%" stays "100%".
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, the character '/'.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string QueryValue(std::string_view target, std::string_view name) {
  const auto question = target.find('?');
  if (question == std::string_view::npos) return {};
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // For "/a?x=1&y=2" and the name "y", "x=1" is passed over and "y=2" gives "2". The name is
    // compared undecoded, a pair without '=' is skipped, and the first match wins.
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=')
      return PercentDecoded(pair.substr(name.size() + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

std::string Request::Header(std::string_view name) const { return FindHeader(headers, name).value_or(""); }

Answer XmlAnswer(const Element& root) {
  Answer answer;
  answer.headers.emplace_back("Content-Type", std::string(kXmlContentType));
  answer.body = WriteXmlDocument(root);
  return answer;
}

Answer TextAnswer(int status, std::string text) {
  Answer answer;
  answer.status = status;
  answer.headers.emplace_back("Content-Type", "text/plain");
  answer.body = std::move(text) + "\n";
  return answer;
}

}  // namespace devicesim
