#include "Monitor/HostAddress.h"

#include <algorithm>

namespace Watchpost::Monitor {

// A literal is always ASCII, which every code page keeps as it is.
std::optional<boost::asio::ip::address> HostAddress(const std::u16string& host) {
  if (std::any_of(host.begin(), host.end(), [](char16_t c) { return c > 0x7F; })) return std::nullopt;
  boost::system::error_code notLiteral;
  const auto address = boost::asio::ip::make_address(std::string(host.begin(), host.end()), notLiteral);
  if (notLiteral) return std::nullopt;
  return address;
}

}  // namespace Watchpost::Monitor
