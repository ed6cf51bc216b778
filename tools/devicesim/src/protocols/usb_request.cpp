/*
 * Turns the bytes of one USB write into a request or an error text, consuming a view of them from
 * the front. Exit-language sequences around the request are skipped; between them come the request
 * line, header lines up to an empty one, and as many body bytes as Content-Length states. Anything
 * left over is refused, so one write holds exactly one request.
 */
#include "devicesim/usb_request.h"

#include <charconv>

#include "platform/ascii.h"

namespace devicesim {
namespace {

constexpr std::string_view kExitLanguage = "\x1B%12345X";
constexpr std::string_view kLineEnd = "\r\n";

// The next CR LF line of `rest` (consumed), or nothing when none ends within `maxBytes`.
std::optional<std::string_view> NextLine(std::string_view& rest, std::size_t maxBytes) {
  // The window includes the line end, so a line of exactly maxBytes still passes. The result is a
  // view into the caller's bytes, not a copy.
  const auto end = rest.substr(0, maxBytes + kLineEnd.size()).find(kLineEnd);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + kLineEnd.size());
  return line;
}

// Removes one sequence and a line end right after it; callers repeat it until it returns false.
bool SkipExitLanguage(std::string_view& rest) {
  if (rest.substr(0, kExitLanguage.size()) != kExitLanguage) return false;
  rest.remove_prefix(kExitLanguage.size());
  if (rest.substr(0, kLineEnd.size()) == kLineEnd) rest.remove_prefix(kLineEnd.size());
  return true;
}

}  // namespace

std::optional<UsbRequest> ParseUsbRequest(std::string_view bytes, std::string& error, const UsbRequestLimits& limits) {
  std::string_view rest = bytes;
  while (SkipExitLanguage(rest)) {
  }
  UsbRequest parsed;
  Request& request = parsed.request;
  request.scheme = "usb";
  const auto line = NextLine(rest, limits.maxLineBytes);
  if (!line) {
    error = "no request line";
    return std::nullopt;
  }
  parsed.requestLine = std::string(*line);
  const auto firstSpace = line->find(' ');
  const auto lastSpace = line->rfind(' ');
  // Two different spaces are needed, and the outermost two split the line: "GET /x?y=1 USB" gives
  // the target "/x?y=1" and the path "/x", and a target may itself contain spaces.
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace || line->substr(lastSpace + 1) != "USB" ||
      platform::AsciiHasControl(*line)) {
    error = "the request line is not \"METHOD PATH USB\"";
    return std::nullopt;
  }
  request.method = std::string(line->substr(0, firstSpace));
  request.target = std::string(line->substr(firstSpace + 1, lastSpace - firstSpace - 1));
  request.path = request.target.substr(0, request.target.find('?'));
  if (request.method.empty() || request.path.empty() || request.path[0] != '/') {
    error = "the request line is not \"METHOD PATH USB\"";
    return std::nullopt;
  }

  std::optional<std::size_t> length;
  for (;;) {
    const auto header = NextLine(rest, limits.maxLineBytes);
    // The count is tested only for a non-empty line, so exactly maxHeaderLines headers and the
    // closing empty line pass.
    if (!header || (!header->empty() && parsed.headerLines.size() >= limits.maxHeaderLines)) {
      error = "the header does not end within its limits";
      return std::nullopt;
    }
    if (header->empty()) break;
    parsed.headerLines.emplace_back(*header);
    const auto colon = header->find(':');
    if (colon == std::string_view::npos || colon == 0) {
      error = "a header line without a name";
      return std::nullopt;
    }
    const std::string name(header->substr(0, colon));
    const std::string value(platform::AsciiTrim(header->substr(colon + 1)));
    if (platform::AsciiEqualsNoCase(name, "content-length")) {
      std::size_t number = 0;
      const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), number);
      // A second Content-Length is refused even when it repeats the first.
      if (value.empty() || fault != std::errc() || end != value.data() + value.size() || length) {
        error = "a Content-Length that is not one decimal number";
        return std::nullopt;
      }
      length = number;
    }
    request.headers.emplace_back(name, value);
  }

  // Without a Content-Length the body is empty, and bytes that follow the header fail below as
  // bytes after the body.
  const std::size_t bodyBytes = length.value_or(0);
  if (bodyBytes > limits.maxBodyBytes || bodyBytes > rest.size()) {
    error = bodyBytes > limits.maxBodyBytes ? "the body is too large" : "the body is shorter than its Content-Length";
    return std::nullopt;
  }
  request.body = std::string(rest.substr(0, bodyBytes));
  rest.remove_prefix(bodyBytes);
  while (SkipExitLanguage(rest)) {
  }
  if (!rest.empty()) {
    error = "bytes after the body";
    return std::nullopt;
  }

  // The type is derived from the body's start: "--abc" and a line end put end at 5, so substr(2,
  // 3) gives the boundary "abc".
  if (request.body.substr(0, 2) == "--") {
    const auto end = request.body.find(kLineEnd);
    request.headers.emplace_back("Content-Type",
                                 "multipart/form-data; boundary=" +
                                     request.body.substr(2, end == std::string::npos ? std::string::npos : end - 2));
  } else if (!request.body.empty()) {
    request.headers.emplace_back("Content-Type", "text/xml");
  }
  return parsed;
}

}  // namespace devicesim
