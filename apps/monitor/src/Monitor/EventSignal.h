#pragma once

// The signal of one datagram a device sent to the listen port: it concerns an entry when the
// entry's device host resolves to the sender's address (with SSL and an HTTPS port through
// "https" first, then through "http"). A host name is resolved on every call; a host that does not
// resolve concerns no signal. An address literal is compared as it stands.
#include <boost/asio/ip/address.hpp>

#include "Monitor/Signal.h"

namespace Watchpost::Monitor {

class EventSignal : public Signal {
 public:
  explicit EventSignal(boost::asio::ip::address sender) : sender_(std::move(sender)) {}

  bool IsFrom(const MonitoredEntry::Distinction& distinction) const override;
  const boost::asio::ip::address& GetSender() const { return sender_; }

 private:
  boost::asio::ip::address sender_;
};

}  // namespace Watchpost::Monitor
