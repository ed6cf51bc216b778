#include "Monitor/EventSignal.h"

#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "Monitor/HostAddress.h"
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

}  // namespace

bool EventSignal::IsFrom(const MonitoredEntry::Distinction& distinction) const {
  const MonitoredEntry::MFP& mfp = distinction.GetMFP();
  // An address literal resolves to itself whatever the service: no resolver call (a signal may ask
  // many entries, and a resolver call reads the system's service and switch files each time).
  if (const auto literal = HostAddress(mfp.GetHost())) return *literal == sender_;
  const std::string host = platform::WideToAnsi(mfp.GetHost());
  if (mfp.GetSSL() && mfp.GetHTTPS() && ResolvesTo(host, "https", sender_)) return true;
  return ResolvesTo(host, "http", sender_);
}

}  // namespace Watchpost::Monitor
