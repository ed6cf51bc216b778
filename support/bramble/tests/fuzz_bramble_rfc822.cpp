// Feeds arbitrary bytes to the RFC 822 date parser: it must never fail, and a text it accepts
// must have its fields in the ranges its digit counts allow.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bramble/network/rfc822_date_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bramble::network::rfc822_date_parser parser;
  const bool matched = parser.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (matched) {
    const bool sane = parser.day() >= 0 && parser.day() <= 99 && parser.month() >= 1 && parser.month() <= 12 &&
                      parser.year() >= 0 && parser.year() <= 9999 && parser.hour() >= 0 && parser.hour() <= 99 &&
                      parser.minute() >= 0 && parser.minute() <= 99 && !parser.zone().empty() &&
                      parser.zone().size() <= 5;
    if (!sane) std::abort();
  }
  return 0;
}
