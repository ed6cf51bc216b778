#pragma once

// The address that a device host spells as a literal (dotted IPv4 or IPv6), or none for a host
// name, which only a resolver can tell.
#include <optional>
#include <string>

#include <boost/asio/ip/address.hpp>

namespace Watchpost::Monitor {

std::optional<boost::asio::ip::address> HostAddress(const std::u16string& host);

}  // namespace Watchpost::Monitor
