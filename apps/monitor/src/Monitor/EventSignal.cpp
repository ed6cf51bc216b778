#include "Monitor/EventSignal.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "platform/text.h"

namespace Watchpost::Monitor {
namespace {

// Whether `host` resolves for `service` to `sender`; false when it does not resolve.
bool ResolvesTo(const std::string& host, const char* service, const boost::asio::ip::address& sender) {
  boost::asio::io_context context;
  boost::asio::ip::tcp::resolver resolver(context);
  boost::system::error_code error;
  const auto results = resolver.resolve(host, service, error);
  if (error) return false;
  for (const auto& result : results)
    if (result.endpoint().address() == sender) return true;
  return false;
}

using Literal = std::optional<boost::asio::ip::address>;

// A host of digits and dots only cannot be an IPv6 literal, so the IPv4 parser alone decides, as
// make_address would; parsed in place, since a signal asks this of every entry.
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

// The address that `host` spells as a literal (always ASCII, which every code page keeps as it is).
Literal AddressLiteral(const std::u16string& host) {
  if (std::optional<Literal> dotted = DottedLiteral(host)) return *dotted;
  if (std::any_of(host.begin(), host.end(), [](char16_t c) { return c > 0x7F; })) return std::nullopt;
  boost::system::error_code notLiteral;
  const auto address = boost::asio::ip::make_address(std::string(host.begin(), host.end()), notLiteral);
  if (notLiteral) return std::nullopt;
  return address;
}

}  // namespace

bool EventSignal::IsFrom(const MonitoredEntry::Distinction& distinction) const {
  const MonitoredEntry::MFP& mfp = distinction.GetMFP();
  // An address literal resolves to itself whatever the service: no resolver call (a signal asks
  // every entry, and a resolver call reads the system's service and switch files each time).
  if (const Literal literal = AddressLiteral(mfp.GetHost())) return *literal == sender_;
  const std::string host = platform::WideToAnsi(mfp.GetHost());
  if (mfp.GetSSL() && mfp.GetHTTPS() && ResolvesTo(host, "https", sender_)) return true;
  return ResolvesTo(host, "http", sender_);
}

}  // namespace Watchpost::Monitor
