#include "Monitor/EventSignal.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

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

// The address that `host` spells as a literal (always ASCII, which every code page keeps as it is).
Literal ParseAddressLiteral(const std::u16string& host) {
  if (std::any_of(host.begin(), host.end(), [](char16_t c) { return c > 0x7F; })) return std::nullopt;
  boost::system::error_code notLiteral;
  const auto address = boost::asio::ip::make_address(std::string(host.begin(), host.end()), notLiteral);
  if (notLiteral) return std::nullopt;
  return address;
}

// The same, remembered by each thread: a signal asks every entry, and the hosts seldom change.
const Literal& AddressLiteral(const std::u16string& host) {
  constexpr std::size_t kRemembered = 1024;
  thread_local std::unordered_map<std::u16string, Literal> literals;
  if (const auto known = literals.find(host); known != literals.end()) return known->second;
  if (literals.size() >= kRemembered) literals.clear();
  return literals.emplace(host, ParseAddressLiteral(host)).first->second;
}

}  // namespace

bool EventSignal::IsFrom(const MonitoredEntry::Distinction& distinction) const {
  const MonitoredEntry::MFP& mfp = distinction.GetMFP();
  // An address literal resolves to itself whatever the service: no resolver call (a signal asks
  // every entry, and a resolver call reads the system's service and switch files each time).
  if (const Literal& literal = AddressLiteral(mfp.GetHost())) return *literal == sender_;
  const std::string host = platform::WideToAnsi(mfp.GetHost());
  if (mfp.GetSSL() && mfp.GetHTTPS() && ResolvesTo(host, "https", sender_)) return true;
  return ResolvesTo(host, "http", sender_);
}

}  // namespace Watchpost::Monitor
