#pragma once

// A RAW print port for the spooler tests: a TCP listener on a loopback address with an ephemeral
// port. Each connection is one job, read until the sender closes its side; or the listener
// misbehaves as a device may, to see how the spooler copes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spooler_testing {

class RawListener {
 public:
  enum class Behaviour {
    Receive,      // read the job
    NeverRead,    // hold the connection without reading until Stop
    CloseAtOnce,  // close the connection as soon as it is taken
    TalkBack,     // send status lines first, then read the job
    CutShort,     // read `cutAfter` bytes of the job, then close
    Hold,         // read the job only once Release is called
  };

  struct Job {
    std::string peer;  // "address:port" of the sender
    std::string bytes;
    bool reset = false;  // the connection was reset before the sender ended it
  };

  // Listening on return, on `address` (numeric IPv4 or IPv6).
  explicit RawListener(const std::string& address = "127.0.0.1");
  ~RawListener();
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  std::uint16_t Port() const { return port_; }
  void SetBehaviour(Behaviour behaviour, std::size_t cutAfter = 0);
  // Held connections start reading.
  void Release();
  // Ends every connection and closes the listener: connections are refused from then on.
  void Stop();

  // Jobs read to their end (or to a reset), in the order they ended.
  std::vector<Job> Jobs() const;
  bool WaitForJobs(std::size_t count, std::chrono::milliseconds limit) const;
  // Connections taken so far.
  std::size_t Connections() const;
  bool WaitForConnections(std::size_t count, std::chrono::milliseconds limit) const;

 private:
  void Accept();
  void Serve(int socket, std::string peer);
  // Waits until the stop event or, with `released`, Release: false when stopped.
  bool Wait(bool released);

  int listener_ = -1;
  int stop_ = -1;  // an eventfd every wait watches
  std::uint16_t port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Behaviour behaviour_ = Behaviour::Receive;
  std::size_t cutAfter_ = 0;
  bool released_ = false;
  std::size_t connectionCount_ = 0;
  std::vector<std::thread> connections_;
  std::vector<Job> jobs_;
};

}  // namespace spooler_testing
