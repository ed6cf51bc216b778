#pragma once

// Listens for the devices' event signals: every datagram of at least one byte on the UDP listen
// port (ConfigSnapshot::PORT, any IPv4 address) becomes an EventSignal from its sender, handed to
// every observer in the order they were added, on one of three I/O threads; the datagram's bytes
// are not read. One receive is outstanding at a time, so observers are never called at once.
//
// An observer's exception is kept (LastFailure) and reception goes on. Observers are called
// under the receiver's recursive lock: one may add or remove observers, but must not wait for
// anything Stop holds. Stop waits for the I/O threads without that lock, so a delivery in
// progress finishes first.
#include <cstdint>
#include <exception>
#include <memory>

#include "Monitor/Signal.h"

namespace Watchpost::Monitor {

class EventSignalReceiver {
 public:
  // Binds the socket; boost::system::system_error when the port cannot be bound.
  EventSignalReceiver();
  ~EventSignalReceiver();
  EventSignalReceiver(const EventSignalReceiver&) = default;
  EventSignalReceiver& operator=(const EventSignalReceiver&) = default;

  bool AddObserver(EventSignalObserver& observer);
  bool RemoveObserver(EventSignalObserver& observer);

  // Once after construction and once after each Stop.
  void Start();
  // Stops the I/O service and interrupts the threads; the socket stays bound.
  void Close();
  void Stop();

  // The port the socket is bound to (the setting, or the system's choice for 0).
  std::uint16_t GetPort() const;
  // The last exception an observer threw since Start, if any.
  std::exception_ptr LastFailure() const;

 private:
  struct Pimpl;
  std::shared_ptr<Pimpl> pimpl_;
};

// The process-wide receiver, made on first use.
EventSignalReceiver& GetEventSignalReceiver();

}  // namespace Watchpost::Monitor
