#pragma once

// One HTTP or HTTPS listener on cpp-httplib (guarded: see guarded_server.h): reads each request's
// body within the limit, logs the request, carries out the path's fault, and otherwise sends the
// dispatcher's answer.
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "certificate.h"
#include "devicesim/faults.h"
#include "devicesim/request_log.h"
#include "devicesim/simulator.h"
#include "dispatcher.h"
#include "stop_signal.h"

namespace devicesim {

struct ListenerServices {
  const Dispatcher& dispatcher;
  const FaultTable& faults;
  RequestLog& log;
  const StopSignal& stop;
  std::size_t maxBodyBytes;
  const HttpLimits& limits;
};

class HttpListener {
 public:
  // With a certificate the listener speaks HTTPS.
  HttpListener(const ListenerServices& services, const Certificate* certificate);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Binds (port 0: an ephemeral one) and returns the port; throws std::runtime_error.
  std::uint16_t Bind(const std::string& address, std::uint16_t port);
  // Accepts connections on a thread of its own until Stop.
  void Start();
  void Stop();

 private:
  void Handle(const httplib::Request& in, httplib::Response& out, const httplib::ContentReader* reader) const;
  bool ReadBody(const httplib::Request& in, const httplib::ContentReader& reader, std::string& body,
                const httplib::Response& out, int& status) const;
  void CarryOut(const Fault& fault, Request& request, const httplib::Request& in, httplib::Response& out) const;
  void HoldWithoutAnswer(const httplib::Request& in) const;

  const ListenerServices services_;
  const std::string scheme_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
};

}  // namespace devicesim
