#include "Monitor/HostAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace Watchpost::Monitor {
namespace {

using Literal = std::optional<boost::asio::ip::address>;

// A host of digits and dots only cannot be an IPv6 literal, so the IPv4 parser alone decides, as
// make_address would; parsed in place, since a signal may ask this of every entry.
std::optional<Literal> DottedLiteral(const std::u16string& host) {
  if (host.empty() ||
      !std::all_of(host.begin(), host.end(), [](char16_t c) { return c == u'.' || (c >= u'0' && c <= u'9'); }))
    return std::nullopt;
  char text[16];
  if (host.size() >= sizeof text) return Literal();
  std::copy(host.begin(), host.end(), text);
  text[host.size()] = '\0';
  in_addr address{};
  if (inet_pton(AF_INET, text, &address) != 1) return Literal();
  return Literal(boost::asio::ip::address_v4(ntohl(address.s_addr)));
}

}  // namespace

// A literal is always ASCII, which every code page keeps as it is.
std::optional<boost::asio::ip::address> HostAddress(const std::u16string& host) {
  if (std::optional<Literal> dotted = DottedLiteral(host)) return *dotted;
  if (std::any_of(host.begin(), host.end(), [](char16_t c) { return c > 0x7F; })) return std::nullopt;
  boost::system::error_code notLiteral;
  const auto address = boost::asio::ip::make_address(std::string(host.begin(), host.end()), notLiteral);
  if (notLiteral) return std::nullopt;
  return address;
}

}  // namespace Watchpost::Monitor
